#pragma once
// Keeps the browser build's save folder in the page's IndexedDB (Emscripten's IDBFS), so that the
// save store's SQLite file outlasts a reload and a closed tab.
//
//     IdbSaveSync::Mount("/save", [](bool ok, const std::string& error) { ... open the store ... });
//     IdbSaveSync::FlushIfChanged();   // after every frame: a write is stored by the next frame
//     IdbSaveSync::FlushIfChanged();   // and when the page is hidden or left
//
// The page's file system lives in memory; IndexedDB holds a copy of every file of the folder.
// Mount loads that copy (asynchronously: the callback comes on a later turn of the browser's event
// loop). FlushIfChanged looks at the folder's files (names, sizes, change times, a few calls) and,
// when any differs from what was last stored, stores the changed files in one IndexedDB
// transaction, so the database file and its journal are stored together. A flush asked for while
// another runs starts when that one ends. Failures are logged as errors with the browser's reason;
// the game goes on with the copy in memory. Main thread only.

#include <functional>
#include <string>

namespace engine {

class IdbSaveSync {
  public:
    using Loaded = std::function<void(bool ok, const std::string& error)>;
    /// Mounts IndexedDB's copy at `folder` (created when missing) and loads it; then `loaded`.
    static void Mount(const std::string& folder, Loaded loaded);
    /// Starts storing the folder when it changed since the last flush; returns whether one started.
    static bool FlushIfChanged();
    /// Whether a flush is under way.
    static bool Flushing();
    /// Flushes finished so far, and failed ones (for tests and the page's status).
    static int FlushesDone();
    static int FlushesFailed();
};

}  // namespace engine
