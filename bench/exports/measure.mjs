// Serves the built benchmark page and, for each export, opens it in a fresh Chromium, runs the
// export and prints its wall time, the file size and the peak memory of the page's renderer
// process (its high-water resident set, from /proc) against the targets.
import { createServer } from 'node:http'
import { readFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { cpus, loadavg } from 'node:os'
import { extname, join, normalize } from 'node:path'
import { median } from '../lib/page-bench.mjs'

const [distDir, clientDir] = process.argv.slice(2)
const require = createRequire(join(clientDir, 'package.json'))
const { chromium } = require('playwright-core')

const RUNS = 3
const TARGET_MS = 10_000
const TARGET_MB = 500
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.ttf': 'font/ttf' }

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

async function peakKb(pids) {
  let peak = 0
  for (const pid of pids) {
    try {
      const status = await readFile(`/proc/${pid}/status`, 'utf8')
      peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0))
    } catch {
      // The process is gone.
    }
  }
  return peak
}

async function once(step) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--renderer-process-limit=1'],
  })
  try {
    const page = await browser.newPage()
    await page.goto(`http://127.0.0.1:${server.address().port}/`)
    await page.waitForFunction(() => 'bench' in window)
    const counts = await page.evaluate(() => window.bench.counts())
    const result = await page.evaluate((name) => window.bench[name](), step)
    const session = await browser.newBrowserCDPSession()
    const { processInfo } = await session.send('SystemInfo.getProcessInfo')
    const renderers = processInfo.filter((p) => p.type === 'renderer').map((p) => p.id)
    return { ...result, counts, peakMb: (await peakKb(renderers)) / 1024 }
  } finally {
    await browser.close()
  }
}

try {
  const rows = []
  let counts = null
  for (const [name, step] of [
    ['report PDF', 'pdf'],
    ['ZIP, one Markdown file a day', 'zip'],
    ['the page with its input alone', 'idle'],
  ]) {
    const runs = []
    for (let i = 0; i < RUNS; i++) runs.push(await once(step))
    counts = runs[0].counts
    rows.push({ name, runs })
  }
  const f = (v, d = 0) => v.toFixed(d)
  console.log(`\n${counts.records} records and ${counts.reviews} reviews in one year, Asia/Shanghai, Chromium`)
  console.log(`  machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (1 min)`)
  console.log(`  wall = the export from input to finished file (ms); peak = renderer's high-water RSS (MB); ${RUNS} runs, median`)
  console.log(`${'export'.padEnd(32)}${'wall'.padStart(9)}${'max'.padStart(9)}${'peak MB'.padStart(9)}${'size MB'.padStart(9)}  verdict`)
  for (const { name, runs } of rows) {
    const wall = median(runs.map((r) => r.wall))
    const peak = Math.max(...runs.map((r) => r.peakMb))
    const size = runs[0].bytes / 1024 / 1024
    const verdict =
      wall <= TARGET_MS && peak <= TARGET_MB
        ? 'within target (≤ 10 s, ≤ 500 MB)'
        : `over target (${wall > TARGET_MS ? 'time' : ''}${wall > TARGET_MS && peak > TARGET_MB ? ', ' : ''}${peak > TARGET_MB ? 'memory' : ''})`
    console.log(
      `${name.padEnd(32)}${f(wall).padStart(9)}${f(Math.max(...runs.map((r) => r.wall))).padStart(9)}${f(peak).padStart(9)}${f(size, 1).padStart(9)}  ${verdict}`,
    )
  }
} finally {
  server.close()
}
