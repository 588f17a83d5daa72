// The settings file reader and writer; see inifile.h.
#include "settings/inifile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <system_error>

#include "core/text/cp1252.h"
#include "core/io/platform.h"

namespace dedevuru {

namespace {

namespace fs = std::filesystem;

// The limit counts bytes and applies only when ReadString returns a value. Parse and Text keep
// longer values whole, so saving does not shorten a line that nobody rewrote.
constexpr std::size_t kMaxValue = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Returns a view into the same characters, so the result is valid only as long as the text behind
// s. Text made up of blanks alone gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Bytes outside A to Z pass through unchanged and no locale is consulted, so accented letters in
// code page 1252 match only when their bytes are equal.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Splits at CR LF, LF or CR; a break at the very end opens no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The views point into text and copy nothing, so text must outlive them; Parse copies what it
    // keeps into strings.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, so "a\r\nb" gives "a" and "b" with no empty line
        // between them. Two LFs in a row still give an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An integer as a settings file holds it: optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "0X", and nothing else.
// Decimal values must fit 32 signed bits, hexadecimal ones 32 bits.
std::optional<int64_t> ParseInteger(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    // The sign comes before any base prefix, so "-0x10" is accepted and gives -16.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses text that ends before its first digit: an empty string, a lone sign, "$" or "0x".
    if (i == s.size()) return std::nullopt;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        v = v * base + d;
        // Checked after every digit, so v never exceeds 32 bits before the next multiplication and
        // the 64-bit arithmetic cannot wrap, however long the digit string is.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    // Hexadecimal skips this test, so "$FFFFFFFF" gives 4294967295 and not -1.
    if (base == 10 && v > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

std::string SystemText(int err) { return std::generic_category().message(err); }

// The whole file; nullopt with *reason set when it exists but cannot be read.
std::optional<std::string> ReadWhole(const std::string& path, std::string* reason) {
    std::FILE* f = platform::OpenStream(platform::FsPath(path), "rb");
    if (!f) {
        int err = errno;
        // A missing file counts as an empty one. This lets SaveSettings create the file on first
        // use, while any other failure to open gives nullopt and stops the save.
        if (err == ENOENT) return std::string();
        if (reason) *reason = SystemText(err);
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool failed = std::ferror(f) != 0;
    // Taken before fclose, which may change errno.
    int err = errno;
    std::fclose(f);
    if (failed) {
        if (reason) *reason = SystemText(err);
        return std::nullopt;
    }
    return text;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    // This entry without a header guarantees that sections_.back() below exists, even when the
    // text starts with a key or comment line.
    ini.sections_.push_back(Section{});  // lines before the first section
    for (std::string_view line : SplitLines(text)) {
        std::string_view t = Trim(line);
        if (!t.empty() && t.front() == '[') {
            // Searches from the end, so "[A]B]" names the section "A]". A line that opens with "["
            // but has no "]" falls through and is treated as an ordinary line, which may even hold
            // a key.
            std::size_t close = t.rfind(']');
            if (close != std::string_view::npos) {
                Section s;
                s.hasHeader = true;
                s.name = Trim(t.substr(1, close - 1));
                s.line = line;
                ini.sections_.push_back(std::move(s));
                continue;
            }
        }
        Entry e;
        e.line = line;
        // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c". Both parts are
        // trimmed, while e.line keeps the line exactly as it was for Text.
        std::size_t eq = t.find('=');
        if (!t.empty() && t.front() != ';' && eq != std::string_view::npos) {
            e.isKey = true;
            e.key = Trim(t.substr(0, eq));
            e.value = Trim(t.substr(eq + 1));
        }
        ini.sections_.back().entries.push_back(std::move(e));
    }
    return ini;
}

IniFile IniFile::Load(const std::string& path) {
    // The reason is dropped here, so callers cannot tell a missing file from an unreadable one.
    // SaveSettings needs that difference and calls ReadWhole itself.
    std::optional<std::string> text = ReadWhole(path, nullptr);
    return text ? Parse(*text) : IniFile{};
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
    for (const Section& s : sections_)
        if (s.hasHeader && SameName(s.name, section)) return &s;
    return nullptr;
}

// The pointer leads into sections_, so it must not be held across WriteString or RemoveKey, which
// may move or erase entries.
const IniFile::Entry* IniFile::FindKey(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    for (const Entry& e : s->entries)
        if (e.isKey && SameName(e.key, key)) return &e;
    return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    const Entry* e = FindKey(section, key);
    // The default stands in only for a missing key; "key=" with nothing after it gives an empty
    // string.
    if (!e) return def;
    std::string_view v = e->value;
    // The size test keeps a lone quote character from being taken as both the opening and the
    // closing one. The quotes go before the length limit applies, so they do not count towards it.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, kMaxValue));
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    if (!FindKey(section, key)) return def;
    std::optional<int64_t> n = ParseInteger(ReadString(section, key, std::string()));
    // A key that is present but empty also ends up at def, because ParseInteger finds no digits in
    // it.
    return n ? *n != 0 : def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    Section* s = nullptr;
    for (Section& candidate : sections_) {
        if (candidate.hasHeader && SameName(candidate.name, section)) {
            s = &candidate;
            break;
        }
    }
    if (!s) {
        Section added;
        added.hasHeader = true;
        added.name = section;
        added.line = "[" + std::string(section) + "]";
        sections_.push_back(std::move(added));
        // The pointer is taken only after push_back, which may move all the sections.
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (e.isKey && SameName(e.key, key)) {
            // The field gets the trimmed form, as Parse would read it back, while the line carries
            // the value with its blanks. Both must change together: lookups use the fields and
            // Text uses the line.
            e.value = Trim(value);
            e.line = e.key + "=" + std::string(value);
            return;
        }
    }
    // After the section's last non-blank line, so blank lines that part it
    // from the next section stay where they are.
    auto at = s->entries.end();
    while (at != s->entries.begin() && Trim(std::prev(at)->line).empty()) --at;
    // For the lines "a=1", "", the new key goes between the two. In a section holding only blank
    // lines it goes directly under the header.
    Entry e;
    e.isKey = true;
    e.key = key;
    e.value = Trim(value);
    e.line = std::string(key) + "=" + std::string(value);
    s->entries.insert(at, std::move(e));
}

void IniFile::RemoveKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_) {
        if (!s.hasHeader || !SameName(s.name, section)) continue;
        // Erases duplicates too; if only the first went, a later line with the same key would
        // become the one that lookups find.
        std::erase_if(s.entries, [&](const Entry& e) { return e.isKey && SameName(e.key, key); });
        return;
    }
}

std::string IniFile::Text() const {
    std::string out;
    for (const Section& s : sections_) {
        // The leading lines have no section line to write. Each stored line gets a CR LF,
        // including a last line that had no line end when it was read.
        if (s.hasHeader) out += s.line + "\r\n";
        for (const Entry& e : s.entries) out += e.line + "\r\n";
    }
    return out;
}

bool IniFile::Save(const std::string& path, std::string* reason) const {
    fs::path target = platform::FsPath(path);
    std::error_code ec;
    // Write through a link to the file it names, keeping the link.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    fs::path temp = target;
    // Built from the resolved target, so the temporary file sits in the folder of the real file
    // and the rename stays within one file system. The random number makes it unlikely that two
    // saves at once use the same name.
    temp += ".tmp" + std::to_string(std::random_device{}() % 1000000u);

    const std::string text = Text();
    // Binary mode, because Text already holds CR LF and a text stream on Windows would turn each
    // LF into another CR LF.
    std::FILE* f = platform::OpenStream(temp, "wb");
    if (!f) {
        if (reason) *reason = SystemText(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int err = ok ? 0 : errno;
    // Flush and close run even after a failed write, but only the first failure sets err, so the
    // reason names the original cause.
    if (std::fflush(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        fs::file_status old = fs::status(target, ec);
        // A rename would otherwise give the settings file the temporary file's permissions. A
        // failure here does not stop the save, since the rename overwrites ec.
        if (!ec && fs::is_regular_file(old)) fs::permissions(temp, old.permissions(), ec);
        fs::rename(temp, target, ec);
        if (ec) {
            ok = false;
            err = ec.value();
        }
    }
    if (!ok) {
        fs::remove(temp, ec);
        // By now err is a separate copy, so the remove above cannot disturb it. EIO stands in when
        // a write fell short without setting errno.
        if (reason) *reason = SystemText(err ? err : EIO);
    }
    return ok;
}

std::string Utf8FormBeyondCp1252(const std::string& utf8) {
    // A round trip that returns the same bytes proves that the code page holds the whole path, as
    // with "é"; a path with Greek letters does not survive it and is returned.
    return Cp1252ToUtf8(Utf8ToCp1252(utf8)) == utf8 ? std::string() : utf8;
}

namespace {
// The exact form of a stored path, while it still belongs to it.
std::string ReadUtf8Form(const IniFile& ini, std::string_view key, const std::string& cp1252) {
    std::string utf8 = ini.ReadString("GENERAL", key, "");
    // Converting the stored form must give exactly the path just read from the main key; otherwise
    // that key was changed on its own and the old form is discarded.
    if (!IsValidUtf8(utf8) || Utf8ToCp1252(utf8) != cp1252) return {};
    return Utf8FormBeyondCp1252(utf8);
}

void WriteUtf8Form(IniFile& ini, std::string_view key, const std::string& utf8) {
    if (utf8.empty())
        ini.RemoveKey("GENERAL", key);
    else
        ini.WriteString("GENERAL", key, utf8);
}

// The key's text in the file; none when it is missing.
std::optional<std::string> RawValue(const IniFile& ini, const SettingValue& v) {
    // Keeps a missing key apart from an empty one, so SaveSettings also notices a key that was
    // added or removed meanwhile.
    if (!ini.HasKey(v.section, v.key)) return std::nullopt;
    return ini.ReadString(v.section, v.key, "");
}
}  // namespace

void LoadSettings(Settings& settings, const std::string& iniPath, SettingsSnapshot* snapshot) {
    IniFile ini = IniFile::Load(iniPath);
    settings.OlexPath = ini.ReadString("GENERAL", "InFile", "");
    settings.OtherPath = ini.ReadString("GENERAL", "OutFile", "");
    // Needs OlexPath to be set already, since the exact form is checked against it; the same holds
    // for OtherPath on the next line.
    settings.OlexPathUtf8 = ReadUtf8Form(ini, "InFileUtf8", settings.OlexPath);
    settings.OtherPathUtf8 = ReadUtf8Form(ini, "OutFileUtf8", settings.OtherPath);
    // "O" Olex to ROVA, "G" ROVA to Olex, "OX" Olex to GPX, "XO" GPX to Olex.
    const std::string mode = ini.ReadString("GENERAL", "ConvMode", "O");
    // The comparison respects case, and a mode that matches none of the four leaves both flags
    // false, the same as "O".
    settings.ToOlex = mode == "G" || mode == "XO";
    settings.Gpx = mode == "OX" || mode == "XO";
    settings.WptsOnly = ini.ReadBool("SETTINGS", "WptsOnly", false);
    settings.BatchMode = ini.ReadBool("SETTINGS", "BatchMode", false);
    std::string unix = ini.ReadString("SETTINGS", "Unixfile", "N");
    settings.LineEnd = !unix.empty() && unix.front() == 'U' ? "\n" : "\r\n";
    settings.WptLayers = ini.ReadString("SETTINGS", "WptLayers", "J");
    settings.TrkLayers = ini.ReadString("SETTINGS", "TrkLayers", "B1");
    settings.TrkColour = ini.ReadString("SETTINGS", "TrkColour", "Blue");
    settings.TrkTimes = ini.ReadBool("SETTINGS", "TrkTimes", false);
    settings.KeepNames = ini.ReadBool("SETTINGS", "KeepNames", false);
    if (snapshot) {
        snapshot->values = SettingsValues(settings);
        snapshot->raw.clear();
        // Raw texts may differ from the values beside them: "WptsOnly=5" loads as true, so its
        // value is "1" while its raw text is "5". Comparing raw with raw later keeps that from
        // looking like a change.
        for (const SettingValue& v : snapshot->values) snapshot->raw.push_back(RawValue(ini, v));
    }
}

// SaveSettings relies on these positions: each Utf8 key must stay exactly two places after its
// code page key, and LoadSettings must read back the same spellings.
std::vector<SettingValue> SettingsValues(const Settings& settings) {
    return {
        {"GENERAL", "InFile", settings.OlexPath},
        {"GENERAL", "OutFile", settings.OtherPath},
        {"GENERAL", "InFileUtf8", settings.OlexPathUtf8},
        {"GENERAL", "OutFileUtf8", settings.OtherPathUtf8},
        {"GENERAL", "ConvMode", settings.Gpx ? (settings.ToOlex ? "XO" : "OX") : (settings.ToOlex ? "G" : "O")},
        {"SETTINGS", "WptsOnly", settings.WptsOnly ? "1" : "0"},
        {"SETTINGS", "BatchMode", settings.BatchMode ? "1" : "0"},
        {"SETTINGS", "Unixfile", !settings.LineEnd.empty() && settings.LineEnd.front() == '\n' ? "U" : "N"},
        {"SETTINGS", "WptLayers", settings.WptLayers},
        {"SETTINGS", "TrkLayers", settings.TrkLayers},
        {"SETTINGS", "TrkColour", settings.TrkColour},
        {"SETTINGS", "TrkTimes", settings.TrkTimes ? "1" : "0"},
        {"SETTINGS", "KeepNames", settings.KeepNames ? "1" : "0"},
    };
}

bool SaveSettings(const Settings& settings, const std::string& iniPath, std::string* reason,
                  const SettingsSnapshot* loaded) {
    // An existing file that cannot be read is not replaced: its other
    // contents would be lost.
    std::optional<std::string> old = ReadWhole(iniPath, reason);
    if (!old) return false;
    IniFile ini = IniFile::Parse(*old);
    const std::vector<SettingValue> values = SettingsValues(settings);
    // Without a snapshot of matching size nothing counts as changed elsewhere, and the settings
    // are written over what the file holds. It also guards the indexing into loaded below.
    const bool known = loaded && loaded->values.size() == values.size() && loaded->raw.size() == values.size();
    // Left as loaded here, but no longer what the file held then: another
    // window wrote it meanwhile, and its change stays.
    auto theirs = [&](std::size_t i) {
        // Say WptLayers was loaded as "J" and is still "J" here, but the file now says "K": the
        // result is true and "K" stays. Had it been changed here to "L", the values would differ
        // and "L" would be written.
        return known && loaded->values[i].value == values[i].value && RawValue(ini, values[i]) != loaded->raw[i];
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const SettingValue& v = values[i];
        const std::string_view key = v.key;
        if (key == "InFileUtf8" || key == "OutFileUtf8") {
            // Goes with its code page key (two places before it): written,
            // or removed when the path fits, unless the pair is theirs.
            bool pairTheirs = (theirs(i) || theirs(i - 2)) && loaded->values[i].value == v.value &&
                              loaded->values[i - 2].value == values[i - 2].value;
            // Judging the two keys together keeps an old exact form from being written back beside
            // a path that another window has just replaced.
            if (!pairTheirs) WriteUtf8Form(ini, key, v.value);
            continue;
        }
        if (theirs(i)) continue;
        // Only once it was ever turned on: other programs read this file,
        // and the file of a user who never did stays as it was.
        if ((key == "TrkTimes" || key == "KeepNames") && v.value == "0" && !ini.HasKey(v.section, key)) continue;
        ini.WriteString(v.section, key, v.value);
    }
    // Up to this point only the copy in memory has changed, so a failed save leaves the settings
    // file as it was.
    return ini.Save(iniPath, reason);
}

}  // namespace dedevuru
