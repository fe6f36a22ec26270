// Serves the built benchmark page, opens it in Chromium and prints the scripting time of each step
// (main-thread CPU time from a trace, read by the shared page benchmark module) and its wall time.
import { createServer } from 'node:http'
import { readFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { cpus, loadavg } from 'node:os'
import { extname, join, normalize } from 'node:path'
import { TRACE_CATEGORIES, median, traceFigures } from '../lib/page-bench.mjs'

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
  const timed = async (step) => {
    await browser.startTracing(page, { categories: TRACE_CATEGORIES })
    const wall = await page.evaluate((name) => window.bench[name](), step)
    const { scripting } = traceFigures((await browser.stopTracing()).toString(), 'bench-start', 'bench-end')
    return { scripting, wall }
  }
  const heat = []
  const list = []
  for (let run = 0; run < RUNS; run++) {
    heat.push(await timed('heatmap'))
    list.push(await timed('list'))
  }
  const f = (value) => value.toFixed(1)
  const row = (name, runs, target) => {
    const scripting = runs.map((r) => r.scripting)
    const med = median(scripting)
    console.log(
      `${name.padEnd(34)}${f(scripting[0]).padStart(8)}${f(med).padStart(9)}${f(Math.max(...scripting)).padStart(8)}` +
        `${f(median(runs.map((r) => r.wall))).padStart(11)}${String(target).padStart(8)}  ${med <= target ? 'within target' : 'over target'}`,
    )
  }
  console.log(`\n${count} records in one year, Asia/Shanghai, Chromium`)
  console.log(`  machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (1 min)`)
  console.log('  scripting = main-thread CPU time of script between the step\'s marks, from a trace (ms);')
  console.log(`  first / median / max over ${RUNS} runs; wall = median performance.measure of the step`)
  console.log(
    `${'step'.padEnd(34)}${'first'.padStart(8)}${'median'.padStart(9)}${'max'.padStart(8)}${'wall'.padStart(11)}${'target'.padStart(8)}`,
  )
  row('heatmap computation', heat, 20)
  row('list view first draw (this year)', list, 100)
} finally {
  await browser.close()
  server.close()
}
