// Sums the gzip size of what the widget page loads: the page, its scripts (with their static
// imports) and styles. Language texts other than the default load only when chosen; listed apart.
import { readFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { gzipSync } from 'node:zlib'

const TARGET_KB = 40
const [dist] = process.argv.slice(2)
const html = readFileSync(join(dist, 'desktop-widget.html'), 'utf8')
const referenced = [...html.matchAll(/(?:src|href)="\/?(assets\/[^"]+)"/g)].map((match) => match[1])

const seen = new Set()
const queue = ['desktop-widget.html', ...referenced]
while (queue.length) {
  const file = queue.shift()
  if (seen.has(file)) continue
  seen.add(file)
  if (!file.endsWith('.js')) continue
  // Static imports of an entry are loaded with it; dynamic ones (import("…")) are not.
  const code = readFileSync(join(dist, file), 'utf8')
  for (const match of code.matchAll(/(?:^|[;\s}])import\s*(?:[\w*{}\s,$]+from\s*)?["']\.\/([^"']+)["']/g))
    queue.push(`assets/${match[1]}`)
}

const size = (file) => {
  const body = readFileSync(join(dist, file))
  return { file, raw: body.length, gzip: gzipSync(body, { level: 9 }).length }
}
const kb = (bytes) => (bytes / 1024).toFixed(1).padStart(8)
const rows = [...seen].map(size).sort((a, b) => b.gzip - a.gzip)
console.log(`${'widget page file'.padEnd(44)}${'raw KB'.padStart(8)}${'gzip KB'.padStart(9)}`)
for (const row of rows) console.log(`${row.file.padEnd(44)}${kb(row.raw)} ${kb(row.gzip)}`)
const total = rows.reduce((sum, row) => sum + row.gzip, 0)
console.log(`${'total (first load)'.padEnd(44)}${kb(rows.reduce((s, r) => s + r.raw, 0))} ${kb(total)}`)
const lazy = readdirSync(join(dist, 'assets'))
  .filter((name) => name.startsWith('widget-part-'))
  .map((name) => size(`assets/${name}`))
if (lazy.length)
  console.log(
    `other languages' texts, loaded when chosen: ${lazy.length} files of ${kb(Math.max(...lazy.map((r) => r.gzip))).trim()} KB gzip at most`,
  )
console.log(`target: <= ${TARGET_KB} KB gzip -> ${total / 1024 <= TARGET_KB ? 'within target' : 'over target'}`)
