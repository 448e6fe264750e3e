/*
 * Connects the C++ side to JavaScript that mirrors a folder of the in-memory file system into
 * IndexedDB. Mount installs the signature function, mounts the folder and loads the stored copy;
 * the page then calls back into the exported C functions. Later flushes compare signatures and
 * store the folder only when they differ. At most one flush runs at a time.
 */
#include "engine/store/idb_save_sync.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/log.hpp"

namespace {
// One slot only: a second Mount before the first has reported replaces the waiting callback.
engine::IdbSaveSync::Loaded pendingLoaded;
}  // namespace

// The page's side. State lives on Module.frostmillSave: the folder, the files' signature as last
// stored, whether a flush runs and whether another is wanted after it.
// clang-format off
EM_JS(void, idb_mount, (const char* folderPtr), {
    var folder = UTF8ToString(folderPtr);
    var s = Module.frostmillSave = { folder: folder, stored: "", running: false, again: false, done: 0, failed: 0 };
    try {
        if (!FS.analyzePath(folder).exists) FS.mkdirTree(folder);
        // The mount point has to exist before it can be mounted on, hence the mkdirTree above.
        FS.mount(IDBFS, {}, folder);
    } catch (e) {
        var why = 'cannot mount IndexedDB at ' + folder + ': ' + e;
        // Here the callback runs before idb_mount returns, unlike the syncfs path below. The
        // receiver frees the allocated string.
        _frostmill_idb_loaded(0, allocateUTF8(why));
        return;
    }
    FS.syncfs(true, function(err) {
        // The baseline is taken after loading, so files that just came from IndexedDB are not
        // stored straight back.
        s.stored = Module.frostmillSaveSignature();
        _frostmill_idb_loaded(err ? 0 : 1, err ? allocateUTF8(String(err.message || err)) : 0);
    });
});

// Requests made during a flush collapse into one follow-up: three calls while one runs set the
// same flag and lead to a single new check. That check starts a flush only if the signature
// differs by then.
EM_JS(int, idb_flush_if_changed, (), {
    var s = Module.frostmillSave;
    if (!s) return 0;
    if (s.running) { s.again = true; return 0; }
    var now = Module.frostmillSaveSignature();
    if (now === s.stored) return 0;
    s.running = true;
    s.again = false;
    FS.syncfs(false, function(err) {
        // Cleared before the follow-up call below, which would otherwise see a flush still running
        // and merely set the flag again.
        s.running = false;
        if (err) {
            s.failed++;
            _frostmill_idb_flush_failed(allocateUTF8(String(err.message || err)));
        } else {
            // This is the signature from before the flush, so a file changed while it ran still
            // differs and is stored next time. After a failure the old signature stays, which
            // makes the next call try again.
            s.stored = now;
            s.done++;
        }
        if (s.again) _frostmill_idb_flush_again();
    });
    return 1;
});

EM_JS(int, idb_flushing, (), { return Module.frostmillSave && Module.frostmillSave.running ? 1 : 0; });
EM_JS(int, idb_done, (), { return Module.frostmillSave ? Module.frostmillSave.done : 0; });
EM_JS(int, idb_failed, (), { return Module.frostmillSave ? Module.frostmillSave.failed : 0; });

// A folder with a.db of 10 bytes and b of 5 gives "a.db:10:T1|b:5:T2", T1 and T2 being the change
// times. Sorting keeps the text independent of the order in which names are listed.
EM_JS(void, idb_define_signature, (), {
    // Names, sizes and change times (milliseconds) of the folder's files: what a flush would store.
    Module.frostmillSaveSignature = function() {
        var folder = Module.frostmillSave.folder;
        var parts = [];
        var names = FS.readdir(folder).sort();
        for (var i = 0; i < names.length; i++) {
            if (names[i] === '.' || names[i] === '..') continue;
            var st = FS.stat(folder + '/' + names[i]);
            parts.push(names[i] + ':' + st.size + ':' + st.mtime.getTime());
        }
        return parts.join('|');
    };
});
// clang-format on

extern "C" {
EMSCRIPTEN_KEEPALIVE void frostmill_idb_loaded(int ok, char* error) {
    std::string why = error ? error : "";
    std::free(error);
    if (!ok)
        engine::Log::Error("SaveStore: the saves kept in this browser could not be read (" + why +
                           "); this session's progress lives in memory only");
    // The slot is emptied before the call, so a callback that mounts again does not have its new
    // callback wiped afterwards.
    auto loaded = std::move(pendingLoaded);
    pendingLoaded = nullptr;
    if (loaded) loaded(ok != 0, why);
}

EMSCRIPTEN_KEEPALIVE void frostmill_idb_flush_failed(char* error) {
    engine::Log::Error(std::string("SaveStore: the save could not be stored in this browser (") +
                       (error ? error : "") + "); it is tried again at the next change");
    std::free(error);
}

EMSCRIPTEN_KEEPALIVE void frostmill_idb_flush_again() {
    idb_flush_if_changed();
}
}

namespace engine {

void IdbSaveSync::Mount(const std::string& folder, Loaded loaded) {
    pendingLoaded = std::move(loaded);
    // Must come before idb_mount, whose completion handler calls the signature function.
    idb_define_signature();
    idb_mount(folder.c_str());
}

bool IdbSaveSync::FlushIfChanged() {
    return idb_flush_if_changed() != 0;
}

bool IdbSaveSync::Flushing() {
    return idb_flushing() != 0;
}

int IdbSaveSync::FlushesDone() {
    return idb_done();
}

int IdbSaveSync::FlushesFailed() {
    return idb_failed();
}

}  // namespace engine
