// pre.js: the program's side of the page, put at the top of octaroll.js: the lasting storage.
//
// Before main() starts, the browser's copy of /persist (IndexedDB, through emscripten's IDBFS)
// is read back; main() waits for it. Module.octarollSave copies /persist to IndexedDB: the
// program asks after every saved setting (web::SaveStorage), and the page does when it is hidden
// or closed. One copy runs at a time; one asked for meanwhile runs when it ends, so the last
// copy always holds the latest files. Nothing is copied back until the browser's copy was read:
// a copy made before (or after a failed read) would replace the player's progress with nothing.
// Only a page that keeps the progress (Module.keepProgress, set by the page; a scripted run's
// does not) copies anything, and only one such page at a time: each holds the browser's lock
// "octaroll-progress" while it lives, and a second one does not start (Module.onOtherPage
// says why), since each would copy its own files over the other's.
// Module.octarollSaves counts the copies finished, and Module.storageProblem holds what went
// wrong (the page shows it: progress would not be kept).

Module['octarollSaves'] = 0;
Module['storageProblem'] = '';

function octarollStorageProblem(what, err) {
  Module['storageProblem'] = what + ' (' + err + ')';
  console.error('octaroll: ' + Module['storageProblem']);
  if (Module['onStorageProblem']) Module['onStorageProblem'](Module['storageProblem']);
}

Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('octaroll-storage');
  if (Module['keepProgress'] && navigator.locks) {
    addRunDependency('octaroll-only-page');
    navigator.locks.request('octaroll-progress', {ifAvailable: true}, function (lock) {
      if (!lock) {
        if (Module['onOtherPage']) Module['onOtherPage']();
        return;  // and the game never starts here
      }
      removeRunDependency('octaroll-only-page');
      return new Promise(function () {});  // held for as long as the page lives
    });
  }
  FS.syncfs(true, function (err) {
    if (err) octarollStorageProblem('the saved progress cannot be read; this visit keeps none', err);
    else octarollLoaded = true;
    removeRunDependency('octaroll-storage');
  });
});

var octarollLoaded = false;
var octarollSaving = false;
var octarollSaveAgain = false;
Module['octarollSave'] = function () {
  if (!octarollLoaded || !Module['keepProgress']) return;
  if (octarollSaving) {
    octarollSaveAgain = true;
    return;
  }
  octarollSaving = true;
  FS.syncfs(false, function (err) {
    octarollSaving = false;
    if (err) octarollStorageProblem('the progress cannot be saved in this browser', err);
    else Module['octarollSaves']++;
    if (octarollSaveAgain) {
      octarollSaveAgain = false;
      Module['octarollSave']();
    }
  });
};
Module['octarollSaving'] = function () {
  return octarollSaving || octarollSaveAgain;
};

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module['octarollSave']();
});
window.addEventListener('pagehide', function () {
  Module['octarollSave']();
});

// Browsers let a page make sound only after a touch, a click or a key. SDL asks for it once, at
// the first touchstart, mousedown or keydown, which not every browser counts as the player's;
// asking again at each of these until the sound runs makes the first real tap start it.
function octarollResumeSound() {
  var sdl = Module['SDL2'];
  if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
}
['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
  document.addEventListener(type, octarollResumeSound, true);
});
