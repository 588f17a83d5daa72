// Format detection, the choice between what each format says of the
// head; see formatdetect.h.
#include "convert/formatdetect.h"

#include "convert/driver.h"
#include "core/text/fields.h"
#include "formats/gpx/gpxidentify.h"
#include "formats/olex/olexidentify.h"
#include "formats/rova/rovaidentify.h"

namespace dedevuru {

FileFormat FormatFromExtension(std::string_view path) {
    const std::string ext = FoldCase(ExtensionOf(path));
    if (ext == ".GZ") return FileFormat::OlexGzip;
    if (ext == ".OLX") return FileFormat::Olex;
    if (ext == ".GPX") return FileFormat::Gpx;
    return FileFormat::Rova;
}

FileFormat DetectFileFormat(std::string_view head, std::string_view path) {
    if (olex::IsGzip(head)) return FileFormat::OlexGzip;
    if (gpx::Identify(head)) return FileFormat::Gpx;
    // The first line that speaks for either format decides.
    const std::size_t olexAt = olex::Identify(head);
    const std::size_t rovaAt = rova::Identify(head);
    if (olexAt == std::string_view::npos && rovaAt == std::string_view::npos) return FormatFromExtension(path);
    return olexAt < rovaAt ? FileFormat::Olex : FileFormat::Rova;
}

}  // namespace dedevuru
