/*
 * Loads the reader of the earlier format from a separate module when it is first needed, and reads
 * a file through it. mdbReader keeps one Module for the whole process and loads the library from
 * the list moduleFiles gives: the list set for tests, or else the program's lib/ folder and then
 * the build's copy. readJetFile checks the header first. It then calls the module's entry, which
 * hands back either the tables encoded as bytes or a sentence of error, and decodes the tables.
 */
#include "legacy/jet_reader.h"

#include <memory>

#include "legacy/mdb_module/mdb_module.h"
#include "platform/dynamic_library.h"

namespace lrv::legacy {

namespace {

std::vector<std::string> g_moduleFiles;

std::vector<std::string> moduleFiles() {
    if (!g_moduleFiles.empty()) {
        return g_moduleFiles;
    }
    // In the program folder's lib/; programs run from the build tree (tests, tools) use the
    // build's copy.
    std::vector<std::string> files{executableFolder() + "lib/" + kMdbModuleFile};
#ifdef LRV_MDB_MODULE_BUILT
    files.emplace_back(LRV_MDB_MODULE_BUILT);
#endif
    return files;
}

struct Module {
    std::vector<std::string> files;
    std::unique_ptr<DynamicLibrary> library;
    ReadJetFileEntry* read = nullptr;
};

Module& module() {
    static Module m;
    return m;
}

}  // namespace

ReadJetFileEntry& mdbReader() {
    Module& m = module();
    const std::vector<std::string> files = moduleFiles();
    // The library is loaded again only when the list of files differs from the one it came from. A
    // load that failed is not retried while the list stays the same: each call throws the same
    // error again.
    if (!m.library || m.files != files) {
        m.files = files;
        m.library = std::make_unique<DynamicLibrary>(files, "files of the earlier format");
        m.read = m.library->function<ReadJetFileEntry>(kMdbModuleEntry);
    }
    if (m.read == nullptr) {
        throw LegacyError(m.library->error());
    }
    return *m.read;
}

void setMdbModuleFiles(const std::vector<std::string>& files) {
    g_moduleFiles = files;
}

std::vector<JetTable> readJetFile(const std::string& path) {
    if (!isJet4File(path)) {
        throw LegacyError("The file \"" + path + "\" is not a database of the earlier format.");
    }
    ReadJetFileEntry& read = mdbReader();
    std::string encoded;
    std::string error;
    if (!read(path.c_str(), &encoded, &error)) {
        throw LegacyError(error);
    }
    return decodeTables(encoded);
}

}  // namespace lrv::legacy
