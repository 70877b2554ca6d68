#include "host/convert/filter_reader.h"

#include "host/session.h"

namespace convert {

DocumentReader FilterDocumentReader(const host::FilterLibrary& filter, host::IoFlavour io) {
    return [&filter, io](const std::filesystem::path& input, host::RoutineListener& listener,
                         std::string& error) {
        const std::unique_ptr<host::FileHostIo> file = host::FileHostIo::Open(input, io, error);
        if (!file) return false;
        const std::unique_ptr<host::Session> session =
            host::Session::Start(filter, file->io(), listener, error);
        if (!session) return false;
        session->ReadAll();  // a document that stops early is converted as far as it goes
        return true;
    };
}

}  // namespace convert
