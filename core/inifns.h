// The settings file dedevuru.ini: a Windows private-profile (INI) file in
// code page 1252 with CR LF line ends, read and written by our own small
// reader and writer so the file keeps exactly the form Windows programs
// read and write (no escaping, no re-encoding, no special sections).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "globals.h"

namespace dedevuru {

// An INI file held in memory. Section and key names are compared without
// regard to letter case; the first occurrence of a section or key wins;
// blanks around names and values are trimmed; a value is read up to 1023
// characters.
class IniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty IniFile.
    static IniFile Load(const std::string& path);
    static IniFile Parse(std::string_view text);

    // The value, or def when the section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // A boolean read as an integer (decimal, or hexadecimal after "0x", "0X"
    // or "$"): non-zero is true; a value that is not a number gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Sets a value, adding the section and key at the end when missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The file's text: "[SECTION]" lines, "key=value" lines, CR LF ends.
    std::string Text() const;
    // Writes Text() to path, replacing the file only by a complete one.
    // Returns false and sets *reason when it cannot.
    bool Save(const std::string& path, std::string* reason = nullptr) const;

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
};

// Reads the settings keys of GENERAL and SETTINGS into ctx (InFile, OutFile,
// ToOlex, WptsOnly, BatchMode, LineEnd, WptLayers, TrkLayers, TrkColour),
// with their defaults for missing keys.
void LoadSettings(ConvContext& ctx, const std::string& iniPath);
// Writes every settings key in its fixed order. Returns false and sets
// *reason when the file cannot be written.
bool SaveSettings(const ConvContext& ctx, const std::string& iniPath, std::string* reason = nullptr);

}  // namespace dedevuru
