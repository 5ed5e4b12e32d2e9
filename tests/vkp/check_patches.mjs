// Reads every patch in a folder with a patch parser written outside this project and holds each one to it: the
// parser must find the patch valid with no warning, and its writes, applied to an image, must give the very
// bytes that `tonvale apply` writes for the same image and patch.
// usage: node check_patches.mjs PATCH_FOLDER TONVALE, where TONVALE may be several words: a program that runs the
// build's binary (an emulator for a cross build) and the binary.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { vkp } from './parser.mjs';

const [folder, ...tonvale] = process.argv.slice(2);
let names = [];
try {
    names = readdirSync(folder).filter((name) => name.endsWith('.vkp')).sort();
} catch {
    // no folder: no test wrote a patch
}
if (names.length === 0) {
    console.error(`No patch to check in ${folder}: the suite's tests that pack did not run first.`);
    process.exit(1);
}

// Two images that differ in every byte, so that every write changes at least one of them.
function Images(size, writes) {
    const images = [Buffer.alloc(size), Buffer.alloc(size)];
    for (let i = 0; i < size; ++i) {
        images[0][i] = (i * 167 + 13) & 0xff;
        images[1][i] = ~images[0][i] & 0xff;
    }
    for (const write of writes) {
        if (write.old) for (const image of images) write.old.copy(image, write.addr);
    }
    return images;
}

let withOld = 0;  // patches whose data lines carry old bytes (pack --image)

function Problems(name, scratch) {
    const text = vkp.vkpNormalize(readFileSync(join(folder, name)));
    const parsed = vkp.vkpParse(text);
    if (parsed.writes.some((write) => write.old)) ++withOld;
    const problems = [...parsed.errors, ...parsed.warnings].map((e) => `${e.message}\n${e.codeFrame(text)}`);
    if (!parsed.valid && problems.length === 0) problems.push('not valid');
    if (problems.length > 0) return problems;
    if (parsed.writes.length === 0) return ['no writes'];

    const size = parsed.writes.reduce((end, write) => Math.max(end, write.addr + write.size), 0);  // patches of many lines too
    return Images(size, parsed.writes).flatMap((image, n) => {
        const imagePath = join(scratch, `image${n}.bin`);
        const outPath = join(scratch, `out${n}.bin`);
        writeFileSync(imagePath, image);
        const expected = Buffer.from(image);
        for (const write of parsed.writes) write.new.copy(expected, write.addr);
        try {
            execFileSync(tonvale[0], [...tonvale.slice(1), 'apply', imagePath, join(folder, name), '-o', outPath], { stdio: 'pipe' });
        } catch (e) {
            return [`tonvale apply failed: ${e.stderr}`];
        }
        const applied = readFileSync(outPath);
        if (applied.equals(expected)) return [];
        const at = applied.findIndex((byte, i) => byte !== expected[i]);
        return [`tonvale apply and the parser differ at 0x${at.toString(16)} (image ${n}, ${applied.length} and ` +
                `${expected.length} bytes)`];
    });
}

const scratch = mkdtempSync(join(tmpdir(), 'tonvale-vkp-'));
let failed = 0;
try {
    for (const name of names) {
        const problems = Problems(name, scratch);
        if (problems.length === 0) continue;
        ++failed;
        console.error(`${name}:\n  ${problems.join('\n  ')}`);
    }
} finally {
    rmSync(scratch, { recursive: true, force: true });
}
console.log(`${names.length - failed} passed (${withOld} with old bytes), ${failed} failed`);
if (withOld === 0) console.error('No patch carried old bytes: the tests that pack with --image did not run first.');
process.exit(failed === 0 && withOld > 0 ? 0 : 1);
