// Starts the local service on a scratch data folder, stores 300 short records on one day for a
// new account, serves the built client and times the record page switching to that day.
import { spawn } from 'node:child_process'
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { createServer } from 'node:net'
import { cpus, loadavg, tmpdir } from 'node:os'
import { basename, join } from 'node:path'

const [distDir, clientDir, serviceBin] = process.argv.slice(2)
const require = createRequire(join(clientDir, 'package.json'))
const { chromium } = require('playwright-core')

const TARGET_MS = 50
const RECORDS = 300
const WARM_UP_RUNS = 2
const MEASURED_RUNS = 7
const SERVICE_PORT = 3000
const API = `http://127.0.0.1:${SERVICE_PORT}/api`
// The account's zone is the service's default one; the browser gets the same so the day lines up.
const ZONE = 'Asia/Shanghai'
const ZONE_OFFSET = '+08:00'
const DAY = '2026-01-15'
const EMPTY_DAY = '2026-01-14'
const PROFILE = process.env.RECORD_PAGE_PROFILE === '1'

const children = []
let dataDir
let browser

function waitForLine(child, pattern, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    let seen = ''
    const timer = setTimeout(
      () => reject(new Error(`${what} did not start within ${timeoutMs} ms:\n${seen}`)),
      timeoutMs,
    )
    const onData = (chunk) => {
      seen += chunk.toString().replace(/\u001b\[[0-9;]*m/g, '')
      const found = pattern.exec(seen)
      if (found) {
        clearTimeout(timer)
        resolve(found)
      }
    }
    child.stdout.on('data', onData)
    child.stderr.on('data', (chunk) => (seen += chunk.toString()))
    child.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`${what} exited with ${code} before it was ready:\n${seen}`))
    })
  })
}

function start(command, args, options = {}) {
  // Own process group, so a helper it starts goes down with it.
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true, ...options })
  children.push(child)
  return child
}

async function stopAll() {
  await browser?.close().catch(() => {})
  for (const child of children) {
    if (child.exitCode !== null || !child.pid) continue
    const gone = new Promise((resolve) => child.once('exit', resolve))
    try {
      process.kill(-child.pid, 'SIGTERM')
    } catch {
      continue
    }
    const force = setTimeout(() => {
      try {
        process.kill(-child.pid, 'SIGKILL')
      } catch {
        // Already gone.
      }
    }, 5000)
    await gone
    clearTimeout(force)
  }
  if (dataDir) await rm(dataDir, { recursive: true, force: true })
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer()
    probe.once('error', reject)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => resolve(port))
    })
  })
}

async function call(method, path, body, token) {
  const response = await fetch(`${API}${path}`, {
    method,
    headers: {
      ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const envelope = await response.json()
  if (!response.ok || !envelope.success) {
    throw new Error(`${method} ${path} answered ${response.status}: ${envelope.message ?? ''}`)
  }
  return envelope.data
}

async function readOutbox(email) {
  const folder = join(dataDir, 'outbox')
  for (let attempt = 0; attempt < 100; attempt++) {
    const names = (await readdir(folder).catch(() => [])).filter((name) => name.includes(email)).sort()
    if (names.length > 0) return readFile(join(folder, names[names.length - 1]), 'utf8')
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  throw new Error(`no mail for ${email} in ${folder}`)
}

function solveCaptcha(svg) {
  const question = [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((match) => match[1]).join('')
  const found = /^(\d+)([+\-×x*])(\d+)=/.exec(question)
  if (!found) throw new Error(`unreadable captcha question: ${question}`)
  const [, left, op, right] = found
  const a = Number(left)
  const b = Number(right)
  return String(op === '+' ? a + b : op === '-' ? a - b : a * b)
}

/** A verified account, registered through the service's own steps. */
async function register() {
  const email = `bench-${Date.now().toString(36)}@example.com`
  await call('POST', '/auth/pre-register', { email })
  const link = /verify-email\?token=([A-Za-z0-9_-]+)/.exec(await readOutbox(email))?.[1]
  if (!link) throw new Error(`no verification link in the mail to ${email}`)
  await call('GET', `/auth/verify-email?token=${link}`)
  const captcha = await call('GET', '/captcha/generate')
  const session = await call('POST', '/auth/complete-registration', {
    email,
    nickname: '基准',
    password: 'velmoria-bench-1',
    captchaId: captcha.captchaId,
    captchaAnswer: solveCaptcha(captcha.captchaSvg),
    registrationTicket: link,
  })
  // The first-week scene offer would open a dialog over the measured page.
  await call('PUT', '/users/scene-profile', { choice: 'skipped', scenes: [], tags: [], revision: 0 }, session.token)
  return session
}

/** Three-minute records every four minutes from 02:00, so 300 of them fill the day without overlap. */
function dayOfRecords() {
  const kinds = [
    ['读书', '学习'],
    ['写代码', '工作'],
    ['开会', '工作'],
    ['跑步', '运动'],
    ['整理邮件', '工作'],
    ['背单词', '学习'],
    ['喝茶', '休息'],
  ]
  const at = (minute) => {
    const hh = String(Math.floor(minute / 60)).padStart(2, '0')
    const mm = String(minute % 60).padStart(2, '0')
    return new Date(`${DAY}T${hh}:${mm}:00${ZONE_OFFSET}`).toISOString()
  }
  return Array.from({ length: RECORDS }, (_, i) => {
    const [content, tag] = kinds[i % kinds.length]
    const startMinute = 120 + 4 * i
    return {
      startTime: at(startMinute),
      endTime: at(startMinute + 3),
      content: `${content} ${i + 1}`,
      tags: [tag],
      hierarchicalTags: [{ full: tag, primary: tag }],
      originalText: `${content} #${tag}`,
      images: [],
      rating: 0,
    }
  })
}

/** Sets the page's date field and resolves once `count` blocks are on the canvas and painted. */
function switchDay({ day, count }) {
  const field = document.querySelector('[data-testid="record-date"]')
  const shown = () =>
    document
      .querySelector('[data-testid="canvas-lane"]')
      ?.querySelectorAll(':scope > [data-testid="canvas-block"]').length ?? 0
  performance.clearMarks()
  performance.clearMeasures()
  performance.mark('day-switch')
  field.value = day
  // The page may listen to either; a user's pick fires both.
  field.dispatchEvent(new Event('input', { bubbles: true }))
  field.dispatchEvent(new Event('change', { bubbles: true }))
  const deadline = performance.now() + 20_000
  return new Promise((resolve, reject) => {
    const check = () => {
      if (shown() !== count) {
        if (performance.now() > deadline) {
          const status = document.querySelector('[data-testid="canvas-status"]')?.textContent
          reject(new Error(`${shown()} of ${count} blocks after 20 s; canvas says: ${status}`))
        } else requestAnimationFrame(check)
        return
      }
      // Blocks in the DOM are laid out and painted by the end of the next frame.
      requestAnimationFrame(() =>
        setTimeout(() => resolve(performance.measure('day-drawn', 'day-switch').duration), 0),
      )
    }
    requestAnimationFrame(check)
  })
}

// What the browser's own performance panel files under scripting and under rendering; the rest of
// a task (the task itself, input, loading) is left out of both.
const SCRIPTING =
  /^(RunMicrotasks|FunctionCall|EvaluateScript|TimerFire|FireAnimationFrame|EventDispatch|XHRReadyStateChange|XHRLoad|MinorGC|MajorGC|BlinkGC\..*|V8\..*|v8\..*)$/
const RENDERING =
  /^(Layout|UpdateLayoutTree|RecalculateStyles|PrePaint|Paint|Layerize|Commit|UpdateLayer|HitTest)$/

/**
 * Self thread time per category on the page's main thread between the two marks of one switch,
 * from a trace. Thread (CPU) time rather than wall time, so that other programs competing for the
 * cores do not inflate the figure; the longest task is the longest wall-clock task in the span.
 */
function traceFigures(json) {
  const events = JSON.parse(json).traceEvents
  const start = events.find((e) => e.name === 'day-switch' && e.cat.includes('blink.user_timing'))
  const end = events.find((e) => e.name === 'day-drawn' && e.ph === 'e')
  if (!start || !end) throw new Error('the trace holds no marks of the day switch')
  const onMain = events
    .filter((e) => e.pid === start.pid && e.tid === start.tid && e.ph === 'X' && e.dur !== undefined)
    .filter((e) => e.ts < end.ts && e.ts + e.dur > start.ts)
    .sort((x, y) => x.ts - y.ts || y.dur - x.dur)
  // An event cut by the span's edge counts with the share of its thread time inside the span.
  const inside = (e) => {
    const share = e.dur > 0 ? (Math.min(e.ts + e.dur, end.ts) - Math.max(e.ts, start.ts)) / e.dur : 1
    return (e.tdur ?? e.dur) * share
  }
  const self = new Map()
  const open = []
  for (const event of onMain) {
    while (open.length && open[open.length - 1].ts + open[open.length - 1].dur <= event.ts) open.pop()
    const parent = open[open.length - 1]
    if (parent) self.set(parent, self.get(parent) - inside(event))
    self.set(event, inside(event))
    open.push(event)
  }
  let scripting = 0
  let rendering = 0
  for (const [event, time] of self) {
    if (SCRIPTING.test(event.name)) scripting += time
    else if (RENDERING.test(event.name)) rendering += time
  }
  const tasks = onMain.filter((e) => /(^|::)RunTask$/.test(e.name)).map((e) => e.dur)
  return { scripting: scripting / 1000, rendering: rendering / 1000, longest: Math.max(0, ...tasks) / 1000 }
}

// The detailed timeline categories (invalidation tracking) slow the page down noticeably.
const TRACE_CATEGORIES = ['toplevel', 'devtools.timeline', 'v8.execute', 'blink.user_timing']

/**
 * Time per function from a CPU profile, largest first: self time, and total time (the function
 * and what it calls) for the client's own modules. Forced style and layout count towards the
 * function that forced them.
 */
function hotSpots(profile, top) {
  const byNode = new Map(profile.nodes.map((node) => [node.id, node]))
  const parent = new Map()
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id)
  const label = ({ functionName, url, lineNumber, columnNumber }) =>
    `${functionName || '(anonymous)'}  ${url ? `${basename(url)}:${lineNumber + 1}:${columnNumber + 1}` : ''}`
  const self = new Map()
  const total = new Map()
  const add = (map, key, time) => map.set(key, (map.get(key) ?? 0) + time)
  for (let i = 0; i < profile.samples.length; i++) {
    const node = byNode.get(profile.samples[i])
    if (['(idle)', '(program)', '(root)'].includes(node.callFrame.functionName)) continue
    const time = (profile.timeDeltas[i] ?? 0) / 1000
    add(self, label(node.callFrame), time)
    const seen = new Set()
    for (let id = node.id; id !== undefined; id = parent.get(id)) {
      const frame = byNode.get(id).callFrame
      if (!frame.url || /\/vendor-|\/node_modules\//.test(frame.url)) continue
      const key = label(frame)
      if (!seen.has(key)) add(total, key, time)
      seen.add(key)
    }
  }
  const largest = (map) => [...map.entries()].sort((a, b) => b[1] - a[1]).slice(0, top)
  return { self: largest(self), total: largest(total) }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}
const ms = (value) => value.toFixed(1)

try {
  dataDir = await mkdtemp(join(tmpdir(), 'velmoria-record-page-'))
  const clientPort = await freePort()
  const origin = `http://127.0.0.1:${clientPort}`
  const service = start(serviceBin, [
    '--port',
    String(SERVICE_PORT),
    '--data-dir',
    dataDir,
    '--allow-origin',
    origin,
    '--quiet',
  ])
  await waitForLine(service, /listening on/, 20_000, 'velmoria-service').catch((error) => {
    if (service.exitCode === 3) throw new Error('port 3000 is taken (another service or test run?)')
    throw error
  })
  const preview = start(
    process.execPath,
    [
      join(clientDir, 'node_modules/vite/bin/vite.js'),
      'preview',
      '--outDir',
      distDir,
      '--port',
      String(clientPort),
      '--strictPort',
      '--host',
      '127.0.0.1',
      '--bypass-lock',
    ],
    { cwd: clientDir, env: { ...process.env, NO_COLOR: '1' } },
  )
  await waitForLine(preview, new RegExp(origin.replace(/[.:/]/g, '\\$&')), 30_000, 'vite preview')

  const session = await register()
  const stored = await call('POST', '/records/batch', dayOfRecords(), session.token)
  const storedCount = Array.isArray(stored) ? stored.length : (stored?.records?.length ?? 0)
  if (storedCount !== RECORDS) throw new Error(`the service stored ${storedCount} of ${RECORDS} records`)

  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    locale: 'zh-CN',
    timezoneId: ZONE,
  })
  await context.addInitScript((stored) => {
    localStorage.setItem('api_environment', 'local')
    localStorage.setItem('auth_token', stored.token)
    localStorage.setItem('user_info', JSON.stringify(stored.user))
    localStorage.setItem(
      'saved_accounts',
      JSON.stringify([{ user: stored.user, token: stored.token, lastLoginTime: new Date().toISOString() }]),
    )
  }, session)
  const page = await context.newPage()
  await page.goto(`${origin}/app`)
  const blocks = page.locator('[data-testid="canvas-block"]')
  const showEmptyDay = async () => {
    await page.locator('[data-testid="record-date"]').fill(EMPTY_DAY)
    await page.waitForFunction(
      () =>
        document.querySelectorAll('[data-testid="canvas-block"]').length === 0 &&
        document.querySelector('[data-testid="canvas-status"]')?.textContent !== '正在读取当天记录…',
    )
    // Let the reloads the date change starts settle before the next timed switch.
    await page.waitForLoadState('networkidle')
    await page.waitForTimeout(300)
  }
  await showEmptyDay()

  const runs = []
  for (let run = 0; run < WARM_UP_RUNS + MEASURED_RUNS; run++) {
    await browser.startTracing(page, { categories: TRACE_CATEGORIES })
    const wall = await page.evaluate(switchDay, { day: DAY, count: RECORDS })
    const figures = traceFigures((await browser.stopTracing()).toString())
    if (run >= WARM_UP_RUNS) runs.push({ ...figures, wall })
    if ((await blocks.count()) !== RECORDS) throw new Error('the day did not show every record')
    await showEmptyDay()
  }

  console.log(`record page: switching to a day with ${RECORDS} records until every block is painted`)
  // Other work on a small machine stretches every figure; say how busy it was.
  console.log(`  machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (1 min)`)
  console.log('  span: from setting the date field until the frame after all blocks are in the DOM;')
  console.log(
    '  it holds the request to the local service, reading the reply, the day layout and the render.',
  )
  console.log('  scripting / rendering = main-thread CPU time of script (JS, microtasks, GC) / of style,')
  console.log('  layout and paint, from a Chromium trace of the span; wall = performance.measure of it;')
  console.log(
    `  longest task = longest main-thread task in the span. ${WARM_UP_RUNS} warm-up runs not counted.`,
  )
  console.log(
    `${'run'.padEnd(5)}${'scripting ms'.padStart(13)}${'rendering ms'.padStart(14)}${'wall ms'.padStart(10)}${'longest task ms'.padStart(17)}`,
  )
  runs.forEach((r, i) =>
    console.log(
      `${String(i + 1).padEnd(5)}${ms(r.scripting).padStart(13)}${ms(r.rendering).padStart(14)}${ms(r.wall).padStart(10)}${ms(r.longest).padStart(17)}`,
    ),
  )
  const scripts = runs.map((r) => r.scripting)
  const scriptMedian = median(scripts)
  const scriptMax = Math.max(...scripts)
  console.log(
    `scripting: median ${scriptMedian.toFixed(1)} ms, max ${scriptMax.toFixed(1)} ms` +
      ` | rendering median ${median(runs.map((r) => r.rendering)).toFixed(1)} ms` +
      ` | wall median ${median(runs.map((r) => r.wall)).toFixed(1)} ms`,
  )
  console.log(
    `target: scripting <= ${TARGET_MS} ms -> median ${scriptMedian <= TARGET_MS ? 'within target' : 'over target'}` +
      `, max ${scriptMax <= TARGET_MS ? 'within target' : 'over target'}`,
  )

  if (PROFILE || scriptMedian > TARGET_MS) {
    const cdp = await context.newCDPSession(page)
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
    await cdp.send('Profiler.start')
    await page.evaluate(switchDay, { day: DAY, count: RECORDS })
    const { profile } = await cdp.send('Profiler.stop')
    const spots = hotSpots(profile, 15)
    const names = PROFILE ? '' : ' (minified names; RECORD_PAGE_PROFILE=1 for readable ones)'
    console.log(`where the script time goes, one profiled switch${names}:`)
    console.log('  self time per function:')
    for (const [where, time] of spots.self) console.log(`${ms(time).padStart(9)} ms  ${where}`)
    console.log("  total time of the client's own functions (with what they call):")
    for (const [where, time] of spots.total) console.log(`${ms(time).padStart(9)} ms  ${where}`)
  }
} finally {
  await stopAll()
}
