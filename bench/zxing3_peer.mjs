// ZXing-C++ 3.x as a peer of the readers, through its WebAssembly build (the npm package
// zxing-wasm, found through NODE_PATH): prints each value it reads in a picture, one a line.
//
//   NODE_PATH=DIR/node_modules node zxing3_peer.mjs [--linear|--matrix] PICTURE
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";

const require = createRequire(import.meta.url);
const reader = require("zxing-wasm/reader");
const wasm = readFileSync(path.join(path.dirname(require.resolve("zxing-wasm/reader")), "../../reader/zxing_reader.wasm"));
reader.prepareZXingModule({ overrides: { wasmBinary: wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength) } });

const args = process.argv.slice(2);
const formats = args[0] === "--linear" ? ["Linear-Codes"] : args[0] === "--matrix" ? ["DataMatrix"] : [];
const picture = args[args.length - 1];
const results = await reader.readBarcodes(new Uint8Array(readFileSync(picture)), {
  formats, tryHarder: true, maxNumberOfSymbols: 255, eanAddOnSymbol: "Read", returnCodabarStartEnd: true,
});
for (const r of results) if (r.isValid) console.log(r.text);
