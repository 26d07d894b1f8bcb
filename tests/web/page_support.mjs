// What the page tests share: finding the browser they drive.
import fs from "node:fs";
import path from "node:path";

// The first of `names` that is an executable file in a folder of PATH, or null.
export function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const n of names) {
      const p = path.join(dir, n);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {}
    }
  }
  return null;
}
