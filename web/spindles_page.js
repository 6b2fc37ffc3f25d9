// The page's half of the browser back end (platform/browser/page.cpp calls
// into it): the canvases, the text screen over them, the line naming the
// controls, fullscreen, touches, gamepads, the screen's wake lock, and the
// waits that hand the browser its event loop. Emscripten puts this file in
// the same scope as the program's own code.
var SpindlesPage = {
  canvas: null,
  slots: [],
  slotSize: [0, 0],
  shownSlot: -1,
  // Resolves, with the next frame's time, once the last picture drawn has
  // been shown for one frame.
  shown: null,
  // Whether a picture has been drawn, so that the next waits for a frame.
  drawnBefore: false,
  pageChanges: 0,
  keyWaiters: [],
  // Keys to press at the next page change (swipes').
  keysForPageChange: [],
  // Every uncaught error and rejected promise of the page, for whoever
  // looks (the tests; an engine may have no console to read).
  errors: [],
  // When a touch last went down or lifted, to tell a double tap from a
  // double-click (some browsers make one of the other).
  lastTouch: -Infinity,
  // Whether the program can be called: its WebAssembly instantiated and its
  // runtime started. Its functions exist as names from the start, but call
  // into nothing until then; what happens before (a resize, a touch) has
  // nothing to act on yet, and the program reads the viewport when it opens
  // the canvas.
  programReady: false,

  element: function (id) { return document.getElementById(id); },

  openCanvas: function () {
    if (this.canvas) return true;
    const screen = this.element('screen');
    // A browser that gives no 2D context has no display for the program.
    if (!screen || !document.createElement('canvas').getContext('2d')) return false;
    this.canvas = screen;
    return true;
  },

  showCanvas: function (shown) {
    if (this.canvas) this.canvas.hidden = !shown;
  },

  viewportWidth: function () { return document.documentElement.clientWidth; },
  viewportHeight: function () { return document.documentElement.clientHeight; },
  devicePixelRatio: function () { return window.devicePixelRatio || 1; },
  // How far in from the top, right, bottom or left (0 to 3) of the viewport
  // its safe area begins, in CSS pixels: a phone's notch and rounded
  // corners, as the style sheet's probe element reads them.
  safeInset: function (side) {
    const probe = this.element('safe-area');
    if (!probe) return 0;
    const style = getComputedStyle(probe);
    const value = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft][side];
    return parseFloat(value) || 0;
  },

  // The screen element holds one canvas a slot, all over one another; the
  // one shown is the only one visible. Each canvas has the device pixels of
  // the picture's rectangle, unless that would be too many, and the browser
  // then enlarges it the rest of the way; `unfiltered`, it must not filter.
  // The slots' canvases are made as the program first draws in each, opaque
  // black, as a page of colour 0 is.
  applyLayout: function (canvasWidth, canvasHeight, x, y, width, height, slots, unfiltered) {
    const screen = this.canvas;
    screen.classList.toggle('unfiltered', unfiltered);
    screen.style.left = x + 'px';
    screen.style.top = y + 'px';
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
    while (screen.lastChild) screen.lastChild.remove();
    this.slots = [];
    this.slotSize = [canvasWidth, canvasHeight];
    this.shownSlot = -1;
  },

  slot: function (slot) {
    if (!this.slots[slot]) {
      const canvas = document.createElement('canvas');
      canvas.width = this.slotSize[0];
      canvas.height = this.slotSize[1];
      // A canvas whose pixels the browser dropped (it may, when short of
      // memory) is made again, with every other, by a new layout.
      canvas.addEventListener('contextrestored', function () { SpindlesPage.layOut(); });
      this.canvas.appendChild(canvas);
      this.slots[slot] = { canvas: canvas, context: canvas.getContext('2d', { alpha: false }) };
    }
    return this.slots[slot];
  },

  // Puts the part at (x, y) of a whole picture of the canvas's size, RGBA
  // bytes in the program's memory at `address`, on the canvas of `slot`.
  draw: function (slot, heap, address, width, height, x, y, partWidth, partHeight) {
    const target = this.slot(slot);
    if (partWidth > 0 && partHeight > 0) {
      const pixels = new Uint8ClampedArray(heap.buffer, address, width * height * 4);
      target.context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y,
                                  partWidth, partHeight);
    }
    this.showSlot(slot);
  },

  showSlot: function (slot) {
    if (this.shownSlot !== slot) {
      if (this.slots[this.shownSlot]) this.slots[this.shownSlot].canvas.classList.remove('shown');
      this.slot(slot).canvas.classList.add('shown');
      this.shownSlot = slot;
    }
    this.drawnBefore = true;
    if (!this.shown) {
      const page = this;
      this.shown = new Promise(function (resolve) {
        requestAnimationFrame(function (time) {
          page.shown = null;
          resolve(time);
        });
      });
    }
  },

  // The next animation frame, after the last picture's, or, once that has
  // begun (the program came late), the next one, never between two, as a
  // vertical sync would show it: resolves with the frame's time.
  nextFrame: function () {
    if (this.shown) return this.shown;
    return new Promise(function (resolve) { requestAnimationFrame(resolve); });
  },

  // The line naming the controls, by what the user holds: each control
  // one piece that the line never breaks inside, so that it breaks only
  // between them.
  CONTROLS: {
    keys: ['Enter skips the drawing', '\u2190 \u2192 slower, faster', 'Esc ends',
           'Alt+Enter or double-click: fullscreen'],
    touches: ['Swipe up to skip the drawing', 'swipe \u2190 \u2192 slower, faster',
              'swipe down to end', 'double tap: fullscreen', 'tap: this line'],
    pad: ['A or Start skips the drawing', 'D-pad \u2190 \u2192 slower, faster',
          'B or Back ends'],
  },
  // Whether a gamepad has been pressed on this page.
  padInHand: false,

  touchScreen: function () {
    return window.matchMedia ? matchMedia('(pointer: coarse)').matches : false;
  },

  // 'pad', 'touches' or 'keys'.
  controlsInHand: function () {
    if (this.padInHand) return 'pad';
    return this.touchScreen() ? 'touches' : 'keys';
  },

  writeControls: function (line) {
    line.textContent = '';
    this.CONTROLS[this.controlsInHand()].forEach(function (control, i) {
      if (i > 0) line.append(' \u00b7 ');
      const piece = document.createElement('span');
      piece.textContent = control;
      line.append(piece);
    });
  },

  showControls: function () {
    const line = this.element('controls');
    if (!line) return;
    this.writeControls(line);
    line.hidden = false;
  },

  hideControls: function () {
    const line = this.element('controls');
    if (line) line.hidden = true;
  },

  // Only over the picture: not over the text screen.
  toggleControls: function () {
    const line = this.element('controls');
    if (!line || !this.canvas || this.canvas.hidden) return;
    if (line.hidden) this.showControls(); else this.hideControls();
  },

  // The user took up a gamepad: the line, if shown, names its buttons now.
  padTakenUp: function () {
    if (this.padInHand) return;
    this.padInHand = true;
    const line = this.element('controls');
    if (line && !line.hidden) this.writeControls(line);
  },

  countPageChange: function () {
    // For whoever measures how soon the page shows its first picture.
    if (this.pageChanges === 0 && window.performance && performance.mark) {
      performance.mark('spindles-first-page');
    }
    this.pageChanges += 1;
    this.canvas.dataset.pageChanges = String(this.pageChanges);
  },

  showText: function (text) {
    const screen = this.element('text-screen');
    screen.textContent = text;
    screen.hidden = text.length === 0;
  },

  nextKey: function (clickCounts) {
    const page = this;
    return new Promise(function (resolve) {
      page.keyWaiters.push({ resolve: resolve, clickCounts: clickCounts });
      // Keys that would wait for a page change that is not coming.
      page.pageChanging();
    });
  },

  pressAtPageChange: function (key) {
    this.keysForPageChange.push(key);
    if (this.keyWaiters.length) this.pageChanging();
  },

  pageChanging: function () {
    const keys = this.keysForPageChange;
    this.keysForPageChange = [];
    for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key: key }));
  },

  struck: function (byClick) {
    const waiters = this.keyWaiters;
    this.keyWaiters = [];
    for (const waiter of waiters) {
      if (byClick && !waiter.clickCounts) this.keyWaiters.push(waiter);
      else waiter.resolve();
    }
  },

  toggleFullscreen: function () {
    const root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().then(function () {
        // A phone turns the 4:3 picture its long way; where the browser
        // cannot or will not (a desktop, Safari), it stays as it is.
        try {
          Promise.resolve(screen.orientation.lock('landscape')).catch(function () {});
        } catch (refused) {
          // No screen.orientation, or no lock: nothing to turn.
        }
      }, function () {});
    }
  },

  // The screen wake lock while the program shows its picture: asked for
  // when it opens and again when the tab is shown after being hidden (the
  // browser lets it go then), let go at the end line. A browser that has
  // none, or refuses it (plain http:// from another machine, a setting),
  // leaves the screen as it would be.
  awakeWanted: false,
  wakeLock: null,
  wakeLockAsked: false,

  keepScreenAwake: function (awake) {
    this.awakeWanted = awake;
    if (awake) {
      this.askForWakeLock();
    } else if (this.wakeLock) {
      const lock = this.wakeLock;
      this.wakeLock = null;
      this.letGo(lock);
    }
  },

  letGo: function (lock) {
    try {
      Promise.resolve(lock.release()).catch(function () {});
    } catch (gone) {
      // Let go already.
    }
  },

  askForWakeLock: function () {
    if (!this.awakeWanted || this.wakeLock || this.wakeLockAsked) return;
    if (document.visibilityState !== 'visible' || !navigator.wakeLock) return;
    const page = this;
    this.wakeLockAsked = true;
    let asked;
    try {
      asked = Promise.resolve(navigator.wakeLock.request('screen'));
    } catch (refused) {
      asked = Promise.reject(refused);
    }
    asked.then(function (lock) {
      page.wakeLockAsked = false;
      if (!page.awakeWanted) {
        // The end line came first.
        page.letGo(lock);
        return;
      }
      page.wakeLock = lock;
      lock.addEventListener('release', function () {
        if (page.wakeLock === lock) page.wakeLock = null;
      });
    }, function () { page.wakeLockAsked = false; });
  },

  // Gamepads, through the Gamepad API: looked at once an animation frame
  // while one is known, a press being a button down now that was up at the
  // last look. A browser names a pad only once it has been pressed on the
  // page (and says so with gamepadconnected); a pad newly named counts as
  // having had every button up. The standard mapping's D-pad left and right
  // are the arrows, A and Start Enter, B and Back Esc, each press one key,
  // pressed as a swipe's is.
  PAD_KEYS: [[14, 'ArrowLeft'], [15, 'ArrowRight'], [0, 'Enter'], [9, 'Enter'],
             [1, 'Escape'], [8, 'Escape']],
  padButtons: new Map(),
  padsWatched: false,

  watchPads: function () {
    if (this.padsWatched) return;
    this.padsWatched = true;
    const page = this;
    const look = function () {
      if (page.lookAtPads()) {
        requestAnimationFrame(look);
      } else {
        page.padsWatched = false;
      }
    };
    look();
  },

  // Whether any pad is still there.
  lookAtPads: function () {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads() || []) : [];
    const seen = new Map();
    for (const pad of pads) {
      if (!pad || pad.connected === false) continue;
      const before = this.padButtons.get(pad.index) || [];
      const now = Array.from(pad.buttons || [], function (button) {
        return typeof button === 'object' ? Boolean(button.pressed) : button > 0.5;
      });
      seen.set(pad.index, now);
      if (pad.mapping !== 'standard') continue;
      this.padTakenUp();
      for (const pair of this.PAD_KEYS) {
        if (now[pair[0]] && !before[pair[0]]) this.pressAtPageChange(pair[1]);
      }
    }
    this.padButtons = seen;
    return seen.size > 0;
  },

  // Each touch that changes goes to the program (BrowserKeys), which knows
  // the gestures; the browser's own use of touches (scrolling, zooming,
  // going back in the history, a menu on a long press) is refused, also
  // where the style sheet's touch-action is not honoured.
  installTouches: function () {
    const page = this;
    const shorterSide = function () {
      return Math.min(document.documentElement.clientWidth, document.documentElement.clientHeight);
    };
    const forward = function (phase, event) {
      page.lastTouch = performance.now();
      if (!page.programReady) return;
      for (const touch of event.changedTouches) {
        _spindles_touch(phase, touch.identifier, touch.clientX, touch.clientY, event.timeStamp,
                        event.touches.length, shorterSide());
      }
    };
    // Only a move is refused: a tap must still make a click (the end line
    // waits for one).
    const passive = { passive: true };
    window.addEventListener('touchstart', function (event) { forward(0, event); }, passive);
    window.addEventListener('touchmove', function (event) {
      if (event.cancelable) event.preventDefault();
      forward(1, event);
    }, { passive: false });
    window.addEventListener('touchend', function (event) { forward(2, event); }, passive);
    window.addEventListener('touchcancel', function (event) { forward(3, event); }, passive);
    // Safari's pinch.
    window.addEventListener('gesturestart', function (event) { event.preventDefault(); },
                            { passive: false });
    window.addEventListener('contextmenu', function (event) {
      if (performance.now() - page.lastTouch < 1000) event.preventDefault();
    });
  },

  // Fits the picture to the viewport again, once the program runs.
  layOut: function () {
    if (this.programReady) _spindles_lay_out();
  },

  install: function () {
    const page = this;
    window.addEventListener('error', function (event) {
      page.errors.push(String(event.message || event.error));
    });
    window.addEventListener('unhandledrejection', function (event) {
      page.errors.push('unhandled rejection: ' + String(event.reason));
    });
    window.addEventListener('keydown', function (event) {
      // Modifier keys alone strike no key.
      if (!['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'].includes(event.key)) {
        page.struck(false);
      }
    });
    window.addEventListener('click', function () { page.struck(true); });
    window.addEventListener('dblclick', function () {
      // A double tap has done it already, where the browser makes it a
      // double-click too.
      if (performance.now() - page.lastTouch > 1000) page.toggleFullscreen();
    });
    this.installTouches();
    window.addEventListener('gamepadconnected', function () { page.watchPads(); });
    document.addEventListener('visibilitychange', function () { page.askForWakeLock(); });
    const layOut = function () { page.layOut(); };
    window.addEventListener('resize', layOut);
    // A change of the device pixel ratio (zoom, another monitor) fires no
    // resize where the CSS size stays the same.
    const watchRatio = function () {
      const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function () { layOut(); watchRatio(); }, { once: true });
    };
    watchRatio();
  },
};
SpindlesPage.install();
Module['onRuntimeInitialized'] = function () { SpindlesPage.programReady = true; };

// The program's .wasm, loaded here so that a failure (a browser that refuses
// a file:// page the file beside it, a server without it, no WebAssembly)
// shows on the text screen rather than leaving the tab black. The bytes, not
// the stream, so that any static server's content type will do. The page in
// one file (spindles.html) carries them inside it, as base64.
Module['instantiateWasm'] = function (imports, receive) {
  const cannotStart = function (reason) {
    SpindlesPage.showCanvas(false);
    SpindlesPage.showText('Spindles could not start: ' + reason + '\n' +
      'Opened from a file? Open spindles.html, the page in one file, or serve the folder' +
      ' (make serve).\n');
  };
  if (typeof WebAssembly !== 'object') {
    cannotStart('this browser has no WebAssembly');
    return {};
  }
  const embedded = function () {
    const text = atob(SpindlesEmbeddedWasm);
    SpindlesEmbeddedWasm = null;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  };
  const bytes = typeof SpindlesEmbeddedWasm === 'string'
    ? Promise.resolve().then(embedded)
    : fetch('spindles.wasm', { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('spindles.wasm: ' + response.status);
      return response.arrayBuffer();
    });
  bytes
    .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
    .then(function (result) { receive(result.instance, result.module); })
    .catch(function (error) { cannotStart('spindles.wasm did not load (' + error.message + ')'); });
  return {};
};

// Served (over https, or http from this machine), the page keeps its files
// for the next visit without a network. Not from a file, nor the page in one
// file, which has nothing to fetch.
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol) &&
    typeof SpindlesEmbeddedWasm === 'undefined') {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('service_worker.js').catch(function () {});
  });
}
