// png: reads the PNG files chromium's screenshots are (8-bit RGB or RGBA, not interlaced) into
// RGBA pixels, and counts pixels in rectangles, as the native render test does with its frames.
import {inflateSync} from 'node:zlib';

export class Picture {
  constructor(width, height, rgba) {
    this.width = width;
    this.height = height;
    this.rgba = rgba;
  }

  at(x, y) {
    const i = (y * this.width + x) * 4;
    return [this.rgba[i], this.rgba[i + 1], this.rgba[i + 2], this.rgba[i + 3]];
  }

  // The pixels in [left, right) x [top, bottom), cut to the picture.
  crop(box) {
    const x0 = Math.max(0, Math.floor(box.left)), x1 = Math.min(this.width, Math.ceil(box.right));
    const y0 = Math.max(0, Math.floor(box.top)), y1 = Math.min(this.height, Math.ceil(box.bottom));
    const rgba = Buffer.alloc(Math.max(0, x1 - x0) * Math.max(0, y1 - y0) * 4);
    for (let y = y0; y < y1; y++)
      this.rgba.copy(rgba, (y - y0) * (x1 - x0) * 4, (y * this.width + x0) * 4, (y * this.width + x1) * 4);
    return new Picture(Math.max(0, x1 - x0), Math.max(0, y1 - y0), rgba);
  }

  // Pixels in [left, right) x [top, bottom) (cut to the picture) for which test(rgba) holds.
  count(test, box = {left: 0, top: 0, right: this.width, bottom: this.height}) {
    const x0 = Math.max(0, Math.floor(box.left)), x1 = Math.min(this.width, Math.ceil(box.right));
    const y0 = Math.max(0, Math.floor(box.top)), y1 = Math.min(this.height, Math.ceil(box.bottom));
    let n = 0;
    for (let y = y0; y < y1; y++)
      for (let x = x0; x < x1; x++)
        if (test(this.at(x, y))) n++;
    return n;
  }
}

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function readPng(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error('png: not a PNG file');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = {2: 3, 6: 4}[colour];
      if (depth !== 8 || !channels || interlace !== 0)
        throw new Error(`png: depth ${depth}, colour type ${colour}, interlace ${interlace} not read`);
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      const x = line[i];
      rows[y * stride + i] = [x, x + a, x + b, x + ((a + b) >> 1), x + paeth(a, b, c)][filter] & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; p++) {
    for (let k = 0; k < 3; k++) rgba[p * 4 + k] = rows[p * channels + k];
    rgba[p * 4 + 3] = channels === 4 ? rows[p * channels + 3] : 255;
  }
  return new Picture(width, height, rgba);
}
