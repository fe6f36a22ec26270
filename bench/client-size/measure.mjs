// Serves a built client, opens /login in Chromium and sums the gzip size of every file it loads.
import { createReadStream, existsSync, statSync } from 'node:fs'
import { createServer } from 'node:http'
import { createRequire } from 'node:module'
import { extname, join, normalize } from 'node:path'
import { gzipSync } from 'node:zlib'

const [distDir, clientDir] = process.argv.slice(2)
const require = createRequire(join(clientDir, 'package.json'))
const { chromium } = require('playwright-core')

const TARGET_KB = 120
const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
}

const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(
    /^(\.\.[/\\])+/,
    '',
  )
  let file = join(distDir, path)
  if (!existsSync(file) || statSync(file).isDirectory()) file = join(distDir, 'index.html')
  response.setHeader('Content-Type', TYPES[extname(file)] ?? 'application/octet-stream')
  createReadStream(file).pipe(response)
})
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
const origin = `http://127.0.0.1:${server.address().port}`

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
})
const rows = []
try {
  const page = await browser.newPage()
  page.on('response', async (response) => {
    if (!response.url().startsWith(origin)) return
    const body = await response.body().catch(() => null)
    if (body)
      rows.push({
        file: new URL(response.url()).pathname,
        raw: body.length,
        gzip: gzipSync(body, { level: 9 }).length,
      })
  })
  await page.goto(`${origin}/login`, { waitUntil: 'networkidle' })
  await page.waitForSelector('form[data-testid="sign-in-form"]')
} finally {
  await browser.close()
  server.close()
}

const kb = (bytes) => (bytes / 1024).toFixed(1).padStart(8)
rows.sort((a, b) => b.gzip - a.gzip)
console.log(`${'file'.padEnd(48)}${'raw KB'.padStart(8)}${'gzip KB'.padStart(9)}`)
for (const row of rows) console.log(`${row.file.padEnd(48)}${kb(row.raw)} ${kb(row.gzip)}`)
const total = rows.reduce((sum, row) => sum + row.gzip, 0)
const raw = rows.reduce((sum, row) => sum + row.raw, 0)
console.log(`${'total (sign-in route, first load)'.padEnd(48)}${kb(raw)} ${kb(total)}`)
console.log(
  `target: <= ${TARGET_KB} KB gzip -> ${total / 1024 <= TARGET_KB ? 'within target' : 'over target'}`,
)
