// Generates patches in every form of the outside patchers' format (offset lines, pragmas, every comment kind,
// "0x" addresses, lower- and upper-case hex, commas, numbers, strings, continued lines, CR LF, LF and CR line
// ends, text in the Windows Cyrillic code page, a byte-order mark) and holds `tonvale apply` to the patch parser
// written outside this project: the parser must find each patch valid, and applying it must give the image with
// exactly the parser's writes; a patch whose every line carries old bytes must undo back to the image. Patches
// spoiled the ways the parser refuses must be refused too.
// usage: node differential.mjs COUNT TONVALE..., TONVALE as in check_patches.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { vkp } from './parser.mjs';

const [countText, ...tonvale] = process.argv.slice(2);
const kImageSize = 8192;
const kByteOrderMark = Buffer.from([0xEF, 0xBB, 0xBF]);

// A small seeded generator (mulberry32), so that a failure names a seed that repeats it.
function Random(seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6D2B79F5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const below = (n) => Math.floor(next() * n);
    return { below, chance: (p) => next() < p, pick: (items) => items[below(items.length)] };
}

const hex2 = (b) => b.toString(16).padStart(2, '0');

// One patch: its bytes (as latin1 text, so that every byte stays itself), the image it is for, and whether every
// data line carries old bytes.
function MakePatch(seed) {
    const r = Random(seed);
    const image = Buffer.alloc(kImageSize);
    for (let i = 0; i < kImageSize; ++i) image[i] = r.below(256);

    const eol = () => r.pick(['\r\n', '\n', '\r']);
    const blanks = () => r.pick(['', ' ', '\t', '  ', ' \t ']);
    const gap = () => r.pick([' ', '\t', '  ', ' \t']);
    const cyrillic = () => {
        let text = '';
        for (let n = 1 + r.below(6); n > 0; --n) text += String.fromCharCode(0x80 + r.below(0x80));
        return text;
    };
    const commentText = () => r.pick(['note', ' old patch ', cyrillic(), 'x: 12 34 ; not data', '']);
    const lineComment = () => r.pick([';', '//', '#']) + commentText();
    const blockComment = () => '/*' + commentText() + (r.chance(0.3) ? eol() + commentText() : '') + '*/';
    const caseOf = (text) => (r.chance(0.5) ? text.toUpperCase() : text.toLowerCase());

    // Bytes as one group: pieces of hex, numbers and strings, joined by commas or nothing, maybe continued.
    const group = (bytes) => {
        const pieces = [];
        for (let at = 0; at < bytes.length;) {
            const left = bytes.length - at;
            const kind = r.below(6);
            const take = Math.min(left, 1 + r.below(4));
            const part = bytes.subarray(at, at + take);
            if (kind === 0 && take <= 4) {  // 0x: little endian, as many digit pairs as bytes
                pieces.push('0x' + caseOf([...part].reverse().map(hex2).join('')));
            } else if (kind === 1 && take === 1) {  // decimal, up to three digits for one byte
                pieces.push('0i' + String(part[0]).padStart(1 + r.below(3), '0'));
            } else if (kind === 2 && take <= 2) {  // binary, eight digits a byte
                pieces.push('0n' + [...part].reverse().map((b) => b.toString(2).padStart(8, '0')).join(''));
            } else if (kind === 3 && part.every((b) => b >= 0x20 && b < 0x7F)) {
                let text = '';
                for (const b of part) {
                    const c = String.fromCharCode(b);
                    if (c === '"' || c === '\\' || c === '/' || c === '*' || c === "'" || r.chance(0.2))
                        text += r.chance(0.5) ? '\\x' + hex2(b) : '\\' + b.toString(8).padStart(3, '0');
                    else text += c;
                }
                pieces.push('"' + text + '"');
            } else {
                pieces.push(caseOf([...part].map(hex2).join('')));
            }
            at += take;
        }
        let text = '';
        for (let i = 0; i < pieces.length; ++i) {
            if (i > 0) {
                const joint = r.below(5);
                // Hex after hex needs a comma or a continued line, or the two read as one run of digits.
                if (joint === 0) text += ',';
                else if (joint === 1) text += '\\' + r.pick(['\r\n', '\n']);
                else text += pieces[i - 1].startsWith('"') || pieces[i].startsWith('"') ? '' : ',';
            }
            text += pieces[i];
        }
        return text;
    };

    // Disjoint stretches of the image, each written by one line.
    const lines = [];
    const taken = new Uint8Array(kImageSize);
    for (let n = 3 + r.below(25); n > 0; --n) {
        const size = 1 + r.below(24);
        const address = r.below(kImageSize - size - 8);
        let free = true;
        for (let i = address; i < address + size + 8; ++i) free &&= !taken[i];
        if (!free) continue;
        for (let i = address; i < address + size + 8; ++i) taken[i] = 1;
        const values = Buffer.alloc(size);
        for (let i = 0; i < size; ++i) values[i] = r.below(256);
        lines.push({ address, values });
    }

    let text = r.chance(0.3) ? '\xEF\xBB\xBF' : '';
    let offset = 0;
    let oldEqualFF = false;
    let everyLineHasOld = true;
    const statement = (s) => {
        text += blanks() + s + blanks() + (r.chance(0.2) ? gap() + lineComment() : '') + eol();
    };
    for (const line of lines) {
        while (r.chance(0.3)) {
            const choice = r.below(6);
            if (choice === 0) statement(lineComment());
            else if (choice === 1) text += blockComment() + eol();
            else if (choice === 2) text += eol();
            else if (choice === 3) {
                offset = r.below(0x3000) * (r.chance(0.3) ? -1 : 1);
                const digits = Math.abs(offset).toString(16);
                statement((offset < 0 ? '-' : '+') + r.pick(['', '0x', '0X']) + caseOf(digits));
            } else if (choice === 4) {
                oldEqualFF = !oldEqualFF;
                statement('#pragma ' + (oldEqualFF ? 'enable' : 'disable') + gap() + 'old_equal_ff');
            } else {
                const name = r.pick(['warn_no_old_on_apply', 'warn_if_new_exist_on_apply', 'warn_if_old_exist_on_undo']);
                statement('#pragma ' + r.pick(['enable', 'disable']) + ' ' + name);
            }
        }
        const written = line.address - offset;
        if (written < 0) {  // the offset would take the address below 0: set one that does not
            offset = 0;
            statement('+0');
        }
        const address = (line.address - offset).toString(16).padStart(r.below(9), '0');
        let record = (r.chance(0.3) ? r.pick(['0x', '0X']) : '') + caseOf(address) + ':' + blanks();
        if (r.chance(0.5)) {
            const extra = r.chance(0.2) ? r.below(4) : 0;  // old bytes may run past the new ones
            const old = image.subarray(line.address, line.address + line.values.length + extra);
            record += group(Buffer.from(old)) + gap();
        } else if (oldEqualFF) {
            line.values.length && image.fill(0xFF, line.address, line.address + line.values.length);
        } else {
            everyLineHasOld = false;
        }
        record += group(line.values);
        if (r.chance(0.3)) record += gap() + r.pick([lineComment(), blockComment()]);
        text += blanks() + record + eol();
    }
    if (r.chance(0.5) && offset !== 0) statement('+0');
    if (r.chance(0.5) && oldEqualFF) statement('#pragma disable old_equal_ff');
    if (r.chance(0.3)) text += blockComment();
    return { patch: Buffer.from(text, 'latin1'), image, everyLineHasOld };
}

// The ways a patch goes wrong for the parser: each must be refused by apply too.
const kSpoilers = [
    ['a CR inside a data line', (t) => t + '000010: 35\rAA\r\n'],
    ['a blank before the colon', (t) => t + '000010 : AA\r\n'],
    ['an odd number of digits', (t) => t + '000010: AAA\r\n'],
    ['three groups of bytes', (t) => t + '000010: AA BB CC\r\n'],
    ['a pragma the parser does not know', (t) => t + '#pragma enable nothing\r\n'],
    ['old bytes fewer than new', (t) => t + '000010: AA BBCC\r\n'],
    ['an address past 32 bits', (t) => t + '100000000: AA\r\n'],
    ['a comment right after a number', (t) => t + '000010: 0x11;c\r\n'],
];

function Run(args) {
    try {
        execFileSync(tonvale[0], [...tonvale.slice(1), ...args], { stdio: 'pipe' });
        return { code: 0, err: '' };
    } catch (e) {
        return { code: e.status, err: String(e.stderr) };
    }
}

const scratch = mkdtempSync(join(tmpdir(), 'tonvale-vkp-diff-'));
const failures = [];
let undone = 0;
try {
    const count = Number(countText);
    for (let seed = 1; seed <= count; ++seed) {
        const { patch, image, everyLineHasOld } = MakePatch(seed);
        const forParser = patch.subarray(0, 3).equals(kByteOrderMark) ? patch.subarray(3) : patch;
        const parsed = vkp.vkpParse(vkp.vkpNormalize(forParser));
        const name = `seed ${seed}`;
        if (!parsed.valid) {
            failures.push(`${name}: the parser refused the generated patch: ${parsed.errors[0].message}`);
            continue;
        }
        const imagePath = join(scratch, 'image.bin');
        const patchPath = join(scratch, 'patch.vkp');
        const outPath = join(scratch, 'out.bin');
        writeFileSync(imagePath, image);
        writeFileSync(patchPath, patch);
        const expected = Buffer.from(image);
        for (const write of parsed.writes) write.new.copy(expected, write.addr);

        const applied = Run(['apply', imagePath, patchPath, '-o', outPath]);
        if (applied.code !== 0) {
            failures.push(`${name}: tonvale apply failed: ${applied.err}`);
            continue;
        }
        const out = readFileSync(outPath);
        if (!out.equals(expected)) {
            const at = out.findIndex((b, i) => b !== expected[i]);
            failures.push(`${name}: tonvale apply and the parser differ at 0x${at.toString(16)}`);
            continue;
        }
        if (everyLineHasOld) {
            const backPath = join(scratch, 'back.bin');
            const back = Run(['apply', '--undo', outPath, patchPath, '-o', backPath]);
            if (back.code !== 0 || !readFileSync(backPath).equals(image))
                failures.push(`${name}: undoing the patch did not give the image back ${back.err}`);
            ++undone;
        }
        const spoiler = kSpoilers[seed % kSpoilers.length];
        const spoiled = Buffer.concat([patch, Buffer.from(spoiler[1](''), 'latin1')]);
        if (vkp.vkpParse(vkp.vkpNormalize(spoiled.subarray(forParser === patch ? 0 : 3))).valid)
            failures.push(`${name}: the parser took the patch with ${spoiler[0]}`);
        writeFileSync(patchPath, spoiled);
        if (Run(['apply', imagePath, patchPath, '-o', outPath]).code !== 2)
            failures.push(`${name}: tonvale apply did not refuse the patch with ${spoiler[0]}`);
    }
    console.log(`${count - failures.length} of ${count} patches as the parser reads them (${undone} undone too)`);
} finally {
    rmSync(scratch, { recursive: true, force: true });
}
for (const failure of failures) console.error(failure);
process.exit(failures.length === 0 && undone > 0 ? 0 : 1);
