// The game's picture on the GPU: each frame the kit hands over its 640 x 480
// pixels (Module.hooks.showPicture, from page_window.cpp), the rows that changed go
// into a WebGL texture, and a canvas of the picture's size in device pixels
// shows it scaled as the desktop scales it (kit/window/sharp_scale.cpp):
// every pixel enlarged by the next whole factor, that picture shrunk to the
// place with a linear filter, so every game pixel is the same size within one
// device pixel and only its edges are soft. Nothing is drawn for a frame that
// changed nothing, nor while the game holds a picture.
// Without WebGL (or with ?picture=copy) the kit draws the canvas as before.
// Either way the page learns of every frame here: window.ferrowPicture counts
// them and tells the first (page_loading.js waits for it).
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const Width = 640;
  const Height = 480;
  const stage = document.getElementById('stage');
  const copyCanvas = document.getElementById('canvas');
  const firstPictureWatchers = [];

  const picture = {
    frames: 0,
    firstAt: null,
    webgl: false,
    // Calls watch once the first frame is shown (at once if it has been).
    onFirst(watch) {
      if (picture.firstAt !== null) watch();
      else firstPictureWatchers.push(watch);
    },
    // The shown frame's pixels in [x, x + width) x [y, y + height), RGBA.
    pixels: null,
  };
  window.ferrowPicture = picture;

  function counted() {
    picture.frames += 1;
    if (picture.firstAt !== null) return;
    picture.firstAt = performance.now();
    for (const watch of firstPictureWatchers.splice(0)) watch();
  }

  // ?picture=copy keeps to the kit's canvas; ?picture=webgl (or
  // Module.pictureOnAnyRenderer) takes WebGL even where the browser renders
  // it in software. Software WebGL (SwiftShader, llvmpipe: a browser without
  // a GPU, headless chromium) costs more than the canvas copy, and slowed the
  // game to a few frames a second here, as software OpenGL does on the
  // desktop (present.cpp).
  const asked = new URLSearchParams(window.location.search).get('picture');
  const anyRenderer = asked === 'webgl' || Module.pictureOnAnyRenderer === true;
  const view = document.createElement('canvas');
  let gl =
    asked === 'copy'
      ? null
      : view.getContext('webgl', {
          alpha: false,
          antialias: false,
          depth: false,
          stencil: false,
          premultipliedAlpha: false,
          preserveDrawingBuffer: false,
          powerPreference: 'low-power',
          failIfMajorPerformanceCaveat: !anyRenderer,
        });
  if (gl && !anyRenderer && softwareRenderer(gl)) gl = null;
  const program = gl && makeProgram(gl);

  // Without WebGL the frames go onto the kit's canvas, 640 x 480 where the
  // browser enlarges it sharp: only the rows that changed, turned from the
  // kit's BGRA into the canvas's RGBA here, so the browser takes in and
  // composites only those rows, and nothing at all for a frame that changed
  // nothing. A canvas of another size (a browser that cannot enlarge it
  // sharp, which the kit draws enlarged) stays the kit's to draw.
  let copyContext = null;
  let copyImage = null;
  let copyRows = null;
  let copyHolds = false;
  function showOnCanvas(pixels, pitch, top, bottom) {
    counted();
    const factor = Module.hooks.pictureFactor ? Module.hooks.pictureFactor() : 1;
    if (factor !== 1 || copyCanvas.width !== Width || copyCanvas.height !== Height || pitch % 4 !== 0) {
      copyHolds = false;
      return 0;
    }
    if (!copyContext) {
      // Opaque: the browser then draws nothing under the picture, and draws
      // the picture without blending it. Desynchronized: the canvas goes to
      // the screen by itself, without a frame of the page's compositor for
      // each of its frames (some 100 ms of CPU a second in play in headless
      // chromium).
      copyContext = copyCanvas.getContext('2d', { alpha: false, desynchronized: true });
      copyImage = copyContext.createImageData(Width, Height);
      copyRows = new Uint32Array(copyImage.data.buffer);
    }
    if (!copyHolds) {
      top = 0;
      bottom = Height;
    }
    copyHolds = true;
    if (top >= bottom) return 1;
    const stride = pitch / 4;
    const from = HEAPU32;
    for (let y = top; y < bottom; ++y) {
      let at = (pixels >>> 2) + y * stride;
      const end = y * Width + Width;
      for (let to = y * Width; to < end; ++to, ++at) {
        const bgra = from[at];
        copyRows[to] = 0xff000000 | ((bgra & 0xff) << 16) | (bgra & 0xff00) | ((bgra >>> 16) & 0xff);
      }
    }
    copyContext.putImageData(copyImage, 0, 0, 0, top, Width, bottom - top);
    return 1;
  }

  function softwareRenderer(gl) {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)).toLowerCase();
    return ['swiftshader', 'llvmpipe', 'softpipe', 'swrast', 'software'].some((word) => name.includes(word));
  }
  if (!program) {
    Module.hooks.showPicture = showOnCanvas;
    return;
  }

  // The picture's canvas lies over the kit's, which keeps the focus and the
  // keys; touches and clicks go through it to the stage.
  view.id = 'picture';
  view.setAttribute('aria-hidden', 'true');
  view.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;pointer-events:none;display:block;';
  copyCanvas.after(view);
  picture.webgl = true;

  function makeProgram(gl) {
    const vertexSource = `
      attribute vec2 corner;
      void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
    // Per axis, as SharpTaps does it: the centre of output pixel p in the
    // picture enlarged by the whole factor, the enlarged pixel there and the
    // next, and the source pixels they come from; where those differ, the
    // two are mixed by the centre's fraction (one linear texture look-up
    // between the two texel centres), else the one is shown plainly.
    const fragmentSource = `
      precision highp float;
      uniform sampler2D frame;
      uniform vec2 source;
      uniform vec2 target;
      uniform vec2 factor;
      uniform vec2 origin;
      void main() {
        vec2 p = floor(vec2(gl_FragCoord.x - origin.x, target.y - (gl_FragCoord.y - origin.y)));
        vec2 enlarged = source * factor;
        vec2 centre = max(((2.0 * p + 1.0) * enlarged - target) / (2.0 * target), 0.0);
        vec2 near = floor(centre);
        vec2 first = floor((near + 0.5) / factor);
        vec2 second = floor((min(near + 1.0, enlarged - 1.0) + 0.5) / factor);
        vec2 weight = (centre - near) * step(0.5, second - first);
        vec3 bgr = texture2D(frame, (first + 0.5 + weight) / source).rgb;
        gl_FragColor = vec4(bgr.b, bgr.g, bgr.r, 1.0);
      }`;
    function shader(type, text) {
      const made = gl.createShader(type);
      gl.shaderSource(made, text);
      gl.compileShader(made);
      return gl.getShaderParameter(made, gl.COMPILE_STATUS) ? made : null;
    }
    const vertex = shader(gl.VERTEX_SHADER, vertexSource);
    const fragment = shader(gl.FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) return null;
    const made = gl.createProgram();
    gl.attachShader(made, vertex);
    gl.attachShader(made, fragment);
    gl.linkProgram(made);
    return gl.getProgramParameter(made, gl.LINK_STATUS) ? made : null;
  }

  let uniforms = null;
  let textureFilled = false;
  function setUp() {
    gl.useProgram(program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, Width, Height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.uniform1i(gl.getUniformLocation(program, 'frame'), 0);
    gl.uniform2f(gl.getUniformLocation(program, 'source'), Width, Height);
    uniforms = {
      target: gl.getUniformLocation(program, 'target'),
      factor: gl.getUniformLocation(program, 'factor'),
      origin: gl.getUniformLocation(program, 'origin'),
    };
    textureFilled = false;
  }
  setUp();

  // The canvas in whole device pixels, as page.js lays out the stage.
  let deviceWidth = 0;
  let deviceHeight = 0;
  let wholeFactorsOnly = false;
  let lastFrame = null;

  function measureStage() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    return { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
  }

  function draw() {
    if (!textureFilled || deviceWidth === 0 || deviceHeight === 0) return;
    // The largest 4:3 place in the canvas (the stage is 4:3 already, to a
    // device pixel), or the largest whole factor where the player asks for
    // whole factors only.
    let width = Math.min(deviceWidth, Math.floor((deviceHeight * Width) / Height));
    let height = Math.min(deviceHeight, Math.floor((deviceWidth * Height) / Width));
    if (wholeFactorsOnly) {
      const whole = Math.floor(Math.min(deviceWidth / Width, deviceHeight / Height));
      if (whole >= 1) {
        width = Width * whole;
        height = Height * whole;
      }
    }
    const left = Math.floor((deviceWidth - width) / 2);
    const bottom = Math.floor((deviceHeight - height) / 2);
    gl.viewport(0, 0, deviceWidth, deviceHeight);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.viewport(left, bottom, width, height);
    gl.uniform2f(uniforms.target, width, height);
    gl.uniform2f(uniforms.factor, Math.max(1, Math.ceil(width / Width)), Math.max(1, Math.ceil(height / Height)));
    gl.uniform2f(uniforms.origin, left, bottom);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  function fitCanvas() {
    const size = measureStage();
    if (size.width === deviceWidth && size.height === deviceHeight) return false;
    deviceWidth = size.width;
    deviceHeight = size.height;
    view.width = deviceWidth;
    view.height = deviceHeight;
    return true;
  }
  fitCanvas();
  // page.js moves and sizes the stage; a new size is drawn at once.
  new ResizeObserver(() => {
    if (fitCanvas()) draw();
  }).observe(stage);
  window.addEventListener('resize', () => {
    if (fitCanvas()) draw();
  });

  // A lost context (the GPU reset, say) hands the frames back to the kit's
  // canvas until it is restored.
  view.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    view.style.visibility = 'hidden';
  });
  view.addEventListener('webglcontextrestored', () => {
    view.style.visibility = 'visible';
    setUp();
    if (lastFrame) upload(lastFrame.pixels, lastFrame.pitch, 0, Height);
    draw();
  });

  function upload(pixels, pitch, top, bottom) {
    if (gl.isContextLost()) return;
    if (!textureFilled) {
      top = 0;
      bottom = Height;
    }
    if (top >= bottom) return;
    if (pitch === Width * 4) {
      gl.texSubImage2D(
        gl.TEXTURE_2D,
        0,
        0,
        top,
        Width,
        bottom - top,
        gl.RGBA,
        gl.UNSIGNED_BYTE,
        HEAPU8.subarray(pixels + top * pitch, pixels + bottom * pitch),
      );
    } else {
      for (let y = top; y < bottom; ++y) {
        gl.texSubImage2D(
          gl.TEXTURE_2D,
          0,
          0,
          y,
          Width,
          1,
          gl.RGBA,
          gl.UNSIGNED_BYTE,
          HEAPU8.subarray(pixels + y * pitch, pixels + y * pitch + Width * 4),
        );
      }
    }
    textureFilled = true;
  }

  Module.hooks.showPicture = function (pixels, pitch, top, bottom, wholeOnly) {
    lastFrame = { pixels, pitch };
    if (gl.isContextLost()) {
      counted();
      return 0;
    }
    const changed = !textureFilled || top < bottom || (wholeOnly !== 0) !== wholeFactorsOnly;
    wholeFactorsOnly = wholeOnly !== 0;
    upload(pixels, pitch, top, bottom);
    const resized = fitCanvas();
    if (changed || resized) draw();
    counted();
    return 1;
  };

  // The kit's frame stays in its memory until the next is presented.
  picture.pixels = function (x, y, width, height) {
    const out = new Uint8ClampedArray(width * height * 4);
    if (!lastFrame) return out;
    for (let row = 0; row < height; ++row) {
      const from = lastFrame.pixels + (y + row) * lastFrame.pitch + x * 4;
      for (let column = 0; column < width; ++column) {
        const i = (row * width + column) * 4;
        const j = from + column * 4;
        out[i] = HEAPU8[j + 2];
        out[i + 1] = HEAPU8[j + 1];
        out[i + 2] = HEAPU8[j];
        out[i + 3] = 255;
      }
    }
    return out;
  };
})();
