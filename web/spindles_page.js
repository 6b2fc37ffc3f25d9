// The page's half of the browser back end (platform/browser/page.cpp calls
// into it): the canvas, the text screen over it, fullscreen, and the waits
// that hand the browser its event loop. Emscripten puts this file in the
// same scope as the program's own code.
var SpindlesPage = {
  PAGE_WIDTH: 320,
  PAGE_HEIGHT: 200,
  canvas: null,
  slots: [],
  shownSlot: -1,
  source: null,
  sourceContext: null,
  image: null,
  // Resolves once the last picture drawn has been shown for one frame.
  shown: null,
  // Whether a picture has been drawn, so that the next waits for a frame.
  drawnBefore: false,
  pageChanges: 0,
  keyWaiters: [],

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
        requestAnimationFrame(function () {
          page.shown = null;
          resolve();
        });
      });
    }
  },

  // The animation frame the next picture goes in: the one after the last
  // picture's, or, once that has begun (the program came late), the next
  // one, never between two, as a vertical sync would show it.
  nextFrame: function () {
    if (this.shown) return this.shown;
    return new Promise(function (resolve) { requestAnimationFrame(function () { resolve(); }); });
  },

  countPageChange: function () {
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
    });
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

  install: function () {
    const page = this;
    window.addEventListener('keydown', function (event) {
      // Modifier keys alone strike no key.
      if (!['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'].includes(event.key)) {
        page.struck(false);
      }
    });
    window.addEventListener('click', function () { page.struck(true); });
    window.addEventListener('dblclick', function () { page.toggleFullscreen(); });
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
// the stream, so that any static server's content type will do.
Module['instantiateWasm'] = function (imports, receive) {
  const cannotStart = function (reason) {
    SpindlesPage.showCanvas(false);
    SpindlesPage.showText('Spindles could not start: ' + reason + '\n' +
      'Opened from a file? Serve the folder instead (make serve).\n');
  };
  if (typeof WebAssembly !== 'object') {
    cannotStart('this browser has no WebAssembly');
    return {};
  }
  fetch('spindles.wasm', { credentials: 'same-origin' })
    .then(function (response) {
      if (!response.ok) throw new Error('spindles.wasm: ' + response.status);
      return response.arrayBuffer();
    })
    .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
    .then(function (result) { receive(result.instance, result.module); })
    .catch(function (error) { cannotStart('spindles.wasm did not load (' + error.message + ')'); });
  return {};
};
