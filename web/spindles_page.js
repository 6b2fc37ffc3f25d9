// The page's half of the browser back end (platform/browser/page.cpp calls
// into it): the canvas, the text screen over it, the line naming the
// controls, fullscreen, touches, and the waits that hand the browser its
// event loop. Emscripten puts this file in the same scope as the program's
// own code.
var SpindlesPage = {
  PAGE_WIDTH: 320,
  PAGE_HEIGHT: 200,
  canvas: null,
  slots: [],
  shownSlot: -1,
  source: null,
  sourceContext: null,
  image: null,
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
  controlsTimer: 0,

  element: function (id) { return document.getElementById(id); },

  openCanvas: function () {
    if (this.sourceContext) return true;
    this.canvas = this.element('screen');
    // The page as it is, 320x200, from which the slots' canvases are enlarged.
    this.source = document.createElement('canvas');
    this.source.width = this.PAGE_WIDTH;
    this.source.height = this.PAGE_HEIGHT;
    this.sourceContext = this.source.getContext('2d', { alpha: false });
    if (!this.canvas || !this.sourceContext) {
      this.sourceContext = null;
      return false;
    }
    this.image = this.sourceContext.createImageData(this.PAGE_WIDTH, this.PAGE_HEIGHT);
    return true;
  },

  showCanvas: function (shown) {
    if (this.canvas) this.canvas.hidden = !shown;
  },

  viewportWidth: function () { return document.documentElement.clientWidth; },
  viewportHeight: function () { return document.documentElement.clientHeight; },
  devicePixelRatio: function () { return window.devicePixelRatio || 1; },

  // The screen element holds one canvas a slot, all over one another; the
  // one shown is the only one visible.
  applyLayout: function (canvasWidth, canvasHeight, x, y, width, height, slots) {
    const screen = this.canvas;
    screen.style.left = x + 'px';
    screen.style.top = y + 'px';
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
    while (screen.children.length > slots) screen.lastChild.remove();
    while (screen.children.length < slots) screen.appendChild(document.createElement('canvas'));
    this.slots = [];
    this.shownSlot = -1;
    for (const canvas of screen.children) {
      canvas.classList.remove('shown');
      // A canvas given its size again is emptied, as the program expects.
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
      const context = canvas.getContext('2d', { alpha: false });
      // Whole factors stay crisp; the browser filters the rest.
      context.imageSmoothingEnabled = false;
      this.slots.push({ canvas: canvas, context: context });
    }
  },

  draw: function (slot, heap, address) {
    this.image.data.set(heap.subarray(address, address + this.PAGE_WIDTH * this.PAGE_HEIGHT * 4));
    this.sourceContext.putImageData(this.image, 0, 0);
    const target = this.slots[slot];
    target.context.drawImage(this.source, 0, 0, target.canvas.width, target.canvas.height);
    this.showSlot(slot);
  },

  showSlot: function (slot) {
    if (this.shownSlot !== slot) {
      if (this.slots[this.shownSlot]) this.slots[this.shownSlot].canvas.classList.remove('shown');
      this.slots[slot].canvas.classList.add('shown');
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

  // How long the controls line stays before it fades: within the black
  // first seconds of the drawing.
  CONTROLS_SHOWN_MS: 2500,
  CONTROLS: {
    keys: 'Enter skips the drawing \u00b7 \u2190 \u2192 slower, faster \u00b7 Esc ends' +
          ' \u00b7 Alt+Enter or double-click: fullscreen',
    touches: 'Swipe up to skip the drawing \u00b7 swipe \u2190 \u2192 slower, faster' +
             ' \u00b7 swipe down to end \u00b7 double-tap: fullscreen',
  },

  touchScreen: function () {
    return window.matchMedia ? matchMedia('(pointer: coarse)').matches : false;
  },

  showControls: function () {
    const line = this.element('controls');
    if (!line) return;
    clearTimeout(this.controlsTimer);
    line.textContent = this.touchScreen() ? this.CONTROLS.touches : this.CONTROLS.keys;
    line.classList.remove('fading');
    line.hidden = false;
    this.controlsTimer = setTimeout(function () {
      line.classList.add('fading');
      line.addEventListener('transitionend', function () { line.hidden = true; }, { once: true });
    }, this.CONTROLS_SHOWN_MS);
  },

  hideControls: function () {
    const line = this.element('controls');
    clearTimeout(this.controlsTimer);
    if (line) line.hidden = true;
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
      root.requestFullscreen().catch(function () {});
    }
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
      if (typeof _spindles_touch !== 'function') return;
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
    const layOut = function () {
      if (typeof _spindles_lay_out === 'function') _spindles_lay_out();
    };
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
