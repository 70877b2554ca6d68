#include "host/convert/odt_package.h"

#include <zip.h>

#include <ctime>
#include <memory>
#include <mutex>

namespace convert {
namespace {

// zlib's own default: libzip's default is the strongest level, which costs
// several times the time for a few per cent of bytes.
constexpr zip_uint32_t kDeflateLevel = 6;

// A fixed date makes the same document give the same bytes.
constexpr time_t kEntryTime = 315619200;  // 1980-01-02 UTC: a valid zip date in every time zone

struct SourceCloser {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceCloser>;

bool AddEntry(zip_t* archive, const std::string& path, const std::string& data, bool store,
              std::string& error) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (source == nullptr) {
        error = std::string("cannot add ") + path + ": " + zip_strerror(archive);
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, path.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        error = std::string("cannot add ") + path + ": " + zip_strerror(archive);
        return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, entry, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : kDeflateLevel) != 0 ||
        zip_file_set_mtime(archive, entry, kEntryTime, 0) != 0) {
        error = std::string("cannot add ") + path + ": " + zip_strerror(archive);
        return false;
    }
    return true;
}

// Call after zip_close, when the buffer holds the finished archive. A short read counts as
// failure.
bool ReadAll(zip_source_t* source, std::string& out, std::string& error) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0) {
        error = "cannot read the package back";
        return false;
    }
    out.resize(static_cast<size_t>(stat.size));
    const zip_int64_t read = zip_source_read(source, out.data(), stat.size);
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        error = "cannot read the package back";
        return false;
    }
    return true;
}

bool BuildPackage(const std::string& mimeType, const std::vector<PackagePart>& parts,
                  std::string& zip, std::string& error);

// libzip sets up tables of its own on its first zip_open_from_source, without
// a lock: two threads making their first packages at once can fail one of
// them ("Read-only archive"). The first package is made alone.
std::once_flag firstPackage;

}  // namespace

bool BuildOdfPackage(const std::string& mimeType, const std::vector<PackagePart>& parts,
                     std::string& zip, std::string& error) {
    // Calls BuildPackage directly, since going through BuildOdfPackage would enter the same
    // once_flag again and deadlock. Its result is dropped: the real call below reports its own
    // errors.
    std::call_once(firstPackage, [] {
        std::string bytes, ignored;
        BuildPackage(kOdtMimeType, {}, bytes, ignored);
    });
    return BuildPackage(mimeType, parts, zip, error);
}

namespace {

bool BuildPackage(const std::string& mimeType, const std::vector<PackagePart>& parts,
                  std::string& zip, std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    SourceHandle buffer(zip_source_buffer_create(nullptr, 0, 0, &zipError));
    if (!buffer) {
        error = std::string("cannot make a package: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zipError);
    if (archive == nullptr) {
        error = std::string("cannot make a package: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    zip_source_keep(buffer.get());  // the archive releases it on close; we read it after

    // ODF wants this entry first and uncompressed, so that the type can be read from the file's
    // opening bytes.
    bool ok = AddEntry(archive, "mimetype", mimeType, true, error);
    for (const PackagePart& part : parts) {
        if (!ok) break;
        ok = AddEntry(archive, part.path, part.data, false, error);
    }
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    // A failed close leaves the archive open, so its message is copied before zip_discard frees
    // it.
    if (zip_close(archive) != 0) {
        error = std::string("cannot write the package: ") + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return ReadAll(buffer.get(), zip, error);
}

}  // namespace
}  // namespace convert
