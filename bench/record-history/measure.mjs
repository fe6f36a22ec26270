// Serves the built benchmark page, opens it in Chromium and prints the page's own timings.
import { createServer } from 'node:http'
import { readFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { extname, join, normalize } from 'node:path'

const [distDir, clientDir] = process.argv.slice(2)
const require = createRequire(join(clientDir, 'package.json'))
const { chromium } = require('playwright-core')

const RUNS = 9
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }

const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '')
  try {
    const file = join(distDir, path === '/' ? 'index.html' : path)
    const body = await readFile(file)
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' })
    res.end(body)
  } catch {
    res.writeHead(404).end()
  }
})
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'],
})
try {
  const page = await browser.newPage()
  await page.goto(`http://127.0.0.1:${server.address().port}/`)
  await page.waitForFunction(() => 'bench' in window)
  const count = await page.evaluate(() => window.bench.count())
  const heat = []
  const list = []
  for (let run = 0; run < RUNS; run++) {
    heat.push(await page.evaluate(() => window.bench.heatmap()))
    list.push(await page.evaluate(() => window.bench.list()))
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
  const row = (name, values, target) =>
    console.log(
      `${name.padEnd(34)}${values[0].toFixed(1).padStart(10)}${median(values).toFixed(1).padStart(12)}${String(target).padStart(10)}`,
    )
  console.log(`\n${count} records in one year, Asia/Shanghai; scripting time in ms, Chromium`)
  console.log(`${'step'.padEnd(34)}${'first'.padStart(10)}${'median'.padStart(12)}${'target'.padStart(10)}`)
  row('heatmap computation', heat, 20)
  row('list view first draw (this year)', list, 100)
} finally {
  await browser.close()
  server.close()
}
