// The page around the game: loading bar, WebGL2 check, saves kept in IndexedDB, sound on the first
// touch, full screen, the download size and time to the first frame, and the hooks the browser tests
// read (window.wreckyard).
(function () {
  'use strict';
  const overlay = document.getElementById('overlay');
  const fill = document.getElementById('fill');
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const query = new URLSearchParams(location.search);
  const started = performance.now();

  const page = {
    frames: 0,
    firstFrameMs: null,
    log: [],
    saves: { writes: 0, syncs: 0, failed: 0, totalMs: 0, lastMs: 0 },
  };
  window.wreckyard = page;

  function show(text, fraction) {
    status.textContent = text;
    if (fraction !== undefined) fill.style.width = Math.round(Math.min(1, fraction) * 100) + '%';
  }

  function fail(text) {
    overlay.classList.remove('hidden');
    document.getElementById('bar').style.display = 'none';
    show(text);
  }

  // No WebGL2: say so plainly and never start the game.
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    fail('This game needs WebGL2, which this browser does not offer (or has turned off). ' +
         'Try a current Chrome, Firefox or Safari, with hardware acceleration on.');
    page.noWebGL2 = true;
    Module.noInitialRun = true;
    return;
  }

  // The game's flags: the window follows the page's size; the rest may come from the address
  // (?autoplay, ?seed=N), which the tests use.
  const args = ['--save-dir', '/saves', '--content', '/content',
                '--window', innerWidth + 'x' + innerHeight];
  if (query.has('autoplay')) args.push('--autoplay');
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  Module.arguments = args;
  Module.canvas = canvas;

  Module.print = (text) => { page.log.push(text); console.log(text); };
  Module.printErr = (text) => { page.log.push(text); console.warn(text); };

  Module.setStatus = (text) => {
    // "Downloading data... (done/total)" while the content comes in.
    const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
    if (m) show('Loading...', Number(m[1]) / Number(m[2]));
    else if (text) show(text);
  };

  Module.onAbort = (what) => fail('The game stopped: ' + what);

  // Saves live in /saves in memory; every frame that acknowledged a write starts one copy of the
  // folder to IndexedDB at its end (a copy per write cost as much each and bought nothing). A copy
  // that starts while another runs still goes at once: IndexedDB applies them in order.
  let dirty = false;
  function sync() {
    const s = page.saves;
    s.running++;
    const t0 = performance.now();
    FS.syncfs(false, (err) => {
      s.running--;
      s.syncs++;
      s.lastMs = performance.now() - t0;
      s.totalMs += s.lastMs;
      if (err) {
        s.failed++;
        console.error('saves: could not copy to browser storage: ' + err);
      }
    });
  }
  page.saves.running = 0;
  Module.wySavesWritten = () => { page.saves.writes++; dirty = true; };
  function flushSaves() {
    if (!dirty) return;
    dirty = false;
    sync();
  }
  page.savesSettled = () => new Promise((resolve) => {
    const check = () => (dirty || page.saves.running) ? setTimeout(check, 5) : resolve(page.saves);
    check();
  });
  // A tab closed or sent away copies what there is, in case anything is left.
  addEventListener('pagehide', () => { if (typeof FS !== 'undefined' && FS.syncfs) { dirty = true; flushSaves(); } });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir('/saves');
    FS.mount(IDBFS, {}, '/saves');
    addRunDependency('saves');
    FS.syncfs(true, (err) => {
      if (err) console.error('saves: could not read browser storage: ' + err + '; starting fresh');
      removeRunDependency('saves');
    });
  });

  // What the browser tests read: frames drawn, and pixels sampled right after a frame (before the
  // browser clears the drawing buffer).
  let pixelRequests = [];
  page.samplePixels = () => new Promise((resolve) => pixelRequests.push(resolve));
  page.command = (line) => Module.ccall('wy_page_command', 'string', ['string'], [line]);
  Module.postMainLoop = () => {
    flushSaves();
    page.frames++;
    if (page.firstFrameMs === null) {
      page.firstFrameMs = performance.now() - started;
      overlay.classList.add('hidden');
      page.downloadBytes = downloaded();
      console.log(`page: first frame ${Math.round(page.firstFrameMs)} ms after the page started, ` +
                  `${(page.downloadBytes / 1e6).toFixed(2)} MB downloaded`);
    }
    showSound();
    if (pixelRequests.length) {
      const gl = Module.ctx;
      const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
      const px = new Uint8Array(w * h * 4);
      gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
      const colours = new Set();
      let lit = 0;
      for (let i = 0; i < px.length; i += 4 * 97) {
        colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
        if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
      }
      const result = { width: w, height: h, colours: colours.size, litFraction: lit / (px.length / (4 * 97)) };
      pixelRequests.forEach((r) => r(result));
      pixelRequests = [];
    }
  };

  // Bytes that came over the network for the page (compressed where the host compresses), its own
  // document included.
  function downloaded() {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return entries.reduce((sum, e) => sum + (e.encodedBodySize || 0), 0);
  }

  // Browsers hold sound back until the player touches the page, and count a touch only when the
  // finger lifts: each lift resumes the sound until it runs. A small note says the sound is off until
  // then. The first lift also asks for full screen and a portrait lock where the browser allows them.
  const sound = document.getElementById('sound');
  page.sound = 'none';
  function showSound() {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    const state = !audio ? 'none' : audio.state === 'running' ? 'on' : 'muted';
    if (state === page.sound) return;
    page.sound = state;
    sound.classList.toggle('hidden', state !== 'muted');
  }
  let askedFullscreen = false;
  function touched(event) {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'running') audio.resume().then(showSound, () => {});
    // A key (a desktop's development keys) starts the sound but leaves the window as it is.
    if (askedFullscreen || event.type === 'keydown' || query.has('windowed')) return;
    askedFullscreen = true;
    if (document.documentElement.requestFullscreen && !document.fullscreenElement) {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('portrait'))
        .catch(() => {});
    }
  }
  for (const type of ['pointerup', 'touchend', 'click', 'keydown']) addEventListener(type, touched, true);
})();
