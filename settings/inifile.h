// The settings file dedevuru.ini: a Windows private-profile (INI) file in
// code page 1252 with CR LF line ends, read and written by our own small
// reader and writer so the file keeps exactly the form Windows programs
// read and write (no escaping, no re-encoding, no special sections).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"

namespace dedevuru {

// An INI file held in memory. Section and key names are compared without
// regard to letter case (a to z only); the first occurrence of a section or
// key wins (a key that appears only in a later section of the same name is
// not seen); blanks around names and values are trimmed, and a value wholly
// enclosed in matching double or single quotes loses them; a value is read
// up to 1023 characters. Lines may end in CR LF, LF or CR; a line whose
// first non-blank character is ';' and a line without '=' hold no key.
// Every line of a loaded file is kept, so that writing a key changes only
// that key's line (or adds one) and the rest of the file is written back
// as it was, with CR LF line ends.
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
    bool HasKey(std::string_view section, std::string_view key) const { return FindKey(section, key) != nullptr; }

    // Sets a value, adding the section at the end of the file (directly
    // after the last line, no blank line before it, as Windows writes it)
    // and the key after the last non-blank line of its section when missing.
    // An existing key keeps the file's spelling of its name. A value is one line:
    // it is cut at its first CR or LF.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line of the key in the section's first occurrence.
    void RemoveKey(std::string_view section, std::string_view key);

    // The file's text: "[SECTION]" lines, "key=value" lines, CR LF ends.
    std::string Text() const;
    // Writes Text() to path, replacing the file only by a complete one (a
    // temporary file in the same folder, renamed over it). Returns false and
    // sets *reason to the system's text of the failure (for example "No such
    // file or directory"; the path is not part of it) when it cannot.
    bool Save(const std::string& path, std::string* reason = nullptr) const;

private:
    // One line of the file: a key line (key and value as read, trimmed) or
    // any other line kept as it stands.
    struct Entry {
        bool isKey = false;
        std::string key, value;
        std::string line;
    };
    struct Section {
        bool hasHeader = false;  // false only for the lines before the first section
        std::string name;
        std::string line;  // the section line as it stands
        std::vector<Entry> entries;
    };
    const Section* FindSection(std::string_view section) const;
    const Entry* FindKey(std::string_view section, std::string_view key) const;
    std::vector<Section> sections_;
};

// The extra form of a path for InFileUtf8/OutFileUtf8: the UTF-8 text itself
// when code page 1252 cannot hold it, else empty (the code page form is
// exact and the extra key is not written).
std::string Utf8FormBeyondCp1252(const std::string& utf8);

// Reads the settings keys of GENERAL and SETTINGS into settings (InFile, OutFile,
// ToOlex, WptsOnly, BatchMode, LineEnd, WptLayers, TrkLayers, TrkColour),
// with their defaults for missing keys (every one of these fields is set).
// InFileUtf8 and OutFileUtf8 are taken only while their code page form is
// still InFile and OutFile, so a path that another program changed since
// wins over an old exact form.
struct SettingsSnapshot;
// snapshot, when given, receives what was read (for SaveSettings).
void LoadSettings(Settings& settings, const std::string& iniPath, SettingsSnapshot* snapshot = nullptr);
// A settings key and its value as the file holds it.
struct SettingValue {
    const char* section;
    const char* key;
    std::string value;
};
// Every settings key of settings in the order SaveSettings writes them (InFile,
// OutFile, InFileUtf8, OutFileUtf8, ConvMode, then SETTINGS); an empty
// InFileUtf8 or OutFileUtf8 means "no such key".
std::vector<SettingValue> SettingsValues(const Settings& settings);

// What a window read at start, so that its save can tell the keys it changed
// from those another window changed meanwhile.
struct SettingsSnapshot {
    std::vector<SettingValue> values;             // SettingsValues right after the load
    std::vector<std::optional<std::string>> raw;  // each key's text in the file then; none when missing
};

// Writes every settings key in its fixed order; InFileUtf8 and OutFileUtf8
// only while they are needed (a path that fits the code page again removes
// its key), so the file of a user whose paths fit has none. An existing file keeps its
// other sections, keys and lines; its settings keys change in place.
// Returns false and sets *reason (as IniFile::Save) when the file cannot be
// read or written; the old file is then left as it was.
// loaded, when given, is what LoadSettings read: a key that settings holds as it
// was loaded but that the file now holds otherwise was changed by another
// window open at the same time, and keeps that change; every other key is
// written as without it.
bool SaveSettings(const Settings& settings, const std::string& iniPath, std::string* reason = nullptr,
                  const SettingsSnapshot* loaded = nullptr);

}  // namespace dedevuru
