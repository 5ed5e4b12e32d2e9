// The outside patch parser the test suite pins (tests/vkp), reading a patch and writing its bytes into a copy of
// an image, as a baseline for `tonvale apply`. usage: node vkp_apply.mjs IMAGE PATCH OUT
import { readFileSync, writeFileSync } from 'node:fs';

const { vkp } = await import(new URL('../tests/vkp/parser.mjs', import.meta.url));
const [imagePath, patchPath, outPath] = process.argv.slice(2);
const image = readFileSync(imagePath);
const parsed = vkp.vkpParse(vkp.vkpNormalize(readFileSync(patchPath)));
if (!parsed.valid) {
    console.error(parsed.errors[0].message);
    process.exit(2);
}
for (const write of parsed.writes) write.new.copy(image, write.addr);
writeFileSync(outPath, image);
