// The patch parser written outside this project that the suite pins (package.json), or an end of the process
// that says how to install it.
let loaded;
try {
    loaded = await import('@sie-js/vkp');
} catch {
    console.error('The patch parser is not installed: run `npm ci` in tests/vkp (scripts/test.sh does).');
    process.exit(1);
}
export const vkp = loaded;
