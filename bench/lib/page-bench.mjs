// What every page benchmark needs: the local service on a scratch data folder, the built client
// served beside it, a verified account, a signed-in Chromium page, main-thread figures from a
// trace, a profile of where script time goes, and the printed table of runs.
//
// A benchmark script is called as `node measure.mjs <dist> <client folder> <service program>`
// (see any bench/*/run.sh) and uses it as:
//   const bench = await startPageBench({ name: 'todo-today' })
//   const session = await bench.register()
//   const { page, context } = await bench.openPage(session)
//   ... bench.stop() in a finally block.
import { spawn } from 'node:child_process'
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { createServer } from 'node:net'
import { cpus, loadavg, tmpdir } from 'node:os'
import { basename, join } from 'node:path'

export const SERVICE_PORT = 3000
export const API = `http://127.0.0.1:${SERVICE_PORT}/api`
export const WARM_UP_RUNS = 2
export const MEASURED_RUNS = 7
// The detailed timeline categories (invalidation tracking) slow the page down noticeably.
export const TRACE_CATEGORIES = ['toplevel', 'devtools.timeline', 'v8.execute', 'blink.user_timing']
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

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

/** One call of the service's JSON API; throws with the service's message on any refusal. */
export async function call(method, path, body, token) {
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

function solveCaptcha(svg) {
  const question = [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((match) => match[1]).join('')
  const found = /^(\d+)([+\-×x*])(\d+)=/.exec(question)
  if (!found) throw new Error(`unreadable captcha question: ${question}`)
  const [, left, op, right] = found
  const a = Number(left)
  const b = Number(right)
  return String(op === '+' ? a + b : op === '-' ? a - b : a * b)
}

/**
 * Starts the service and the client's preview server. The arguments default to the command line
 * every bench/*\/run.sh passes: `<dist> <client folder> <service program>`.
 */
export async function startPageBench({ name, argv = process.argv.slice(2) }) {
  const [distDir, clientDir, serviceBin] = argv
  const require = createRequire(join(clientDir, 'package.json'))
  const { chromium } = require('playwright-core')
  const children = []
  let browser
  const dataDir = await mkdtemp(join(tmpdir(), `velmoria-${name}-`))

  const start = (command, args, options = {}) => {
    // Own process group, so a helper it starts goes down with it.
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true, ...options })
    children.push(child)
    return child
  }

  async function stop() {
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
    await rm(dataDir, { recursive: true, force: true })
  }

  async function readOutbox(email) {
    const folder = join(dataDir, 'outbox')
    for (let attempt = 0; attempt < 100; attempt++) {
      const names = (await readdir(folder).catch(() => [])).filter((file) => file.includes(email)).sort()
      if (names.length > 0) return readFile(join(folder, names[names.length - 1]), 'utf8')
      await new Promise((resolve) => setTimeout(resolve, 100))
    }
    throw new Error(`no mail for ${email} in ${folder}`)
  }

  /** A verified account, registered through the service's own steps, past the first-week offer. */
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

  /** A page of the built client signed in as `session`, in the given zone (the account's). */
  async function openPage(session, { zone = 'Asia/Shanghai', viewport = { width: 1280, height: 800 } } = {}) {
    browser ??= await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS })
    const context = await browser.newContext({ viewport, locale: 'zh-CN', timezoneId: zone })
    await context.addInitScript((stored) => {
      localStorage.setItem('api_environment', 'local')
      localStorage.setItem('auth_token', stored.token)
      localStorage.setItem('user_info', JSON.stringify(stored.user))
      localStorage.setItem(
        'saved_accounts',
        JSON.stringify([{ user: stored.user, token: stored.token, lastLoginTime: new Date().toISOString() }]),
      )
    }, session)
    return { browser, context, page: await context.newPage() }
  }

  /**
   * Runs `action` (which returns its wall time in ms) under a trace, warm-ups first; `before` and
   * `between` run outside the trace, before and after each run.
   */
  async function traceRuns(page, action, { startMark, endMark, before = async () => {}, between = async () => {} }) {
    const runs = []
    for (let run = 0; run < WARM_UP_RUNS + MEASURED_RUNS; run++) {
      await before()
      await browser.startTracing(page, { categories: TRACE_CATEGORIES })
      const wall = await action()
      const figures = traceFigures((await browser.stopTracing()).toString(), startMark, endMark)
      if (run >= WARM_UP_RUNS) runs.push({ ...figures, wall })
      await between()
    }
    return runs
  }

  try {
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
    return { origin, dataDir, register, openPage, traceRuns, stop, chromium }
  } catch (error) {
    await stop()
    throw error
  }
}

// What the browser's own performance panel files under scripting and under rendering; the rest of
// a task (the task itself, input, loading) is left out of both.
const SCRIPTING =
  /^(RunMicrotasks|FunctionCall|EvaluateScript|TimerFire|FireAnimationFrame|EventDispatch|XHRReadyStateChange|XHRLoad|MinorGC|MajorGC|BlinkGC\..*|V8\..*|v8\..*)$/
const RENDERING = /^(Layout|UpdateLayoutTree|RecalculateStyles|PrePaint|Paint|Layerize|Commit|UpdateLayer|HitTest)$/

/**
 * Self thread time per category on the page's main thread between a `performance.mark(startMark)`
 * and the end of a `performance.measure(endMark, …)`, from a trace. Thread (CPU) time rather than
 * wall time, so that other programs competing for the cores do not inflate the figure; the longest
 * task is the longest wall-clock task in the span.
 */
export function traceFigures(json, startMark, endMark) {
  const events = JSON.parse(json).traceEvents
  const start = events.find((e) => e.name === startMark && e.cat.includes('blink.user_timing'))
  const end = events.find((e) => e.name === endMark && e.ph === 'e')
  if (!start || !end) throw new Error(`the trace holds no marks ${startMark} / ${endMark}`)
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

/**
 * Time per function from a CPU profile, largest first: self time, and total time (the function
 * and what it calls) for the client's own modules. Forced style and layout count towards the
 * function that forced them.
 */
export function hotSpots(profile, top) {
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

/** Profiles one `action` on the page and prints where its script time went. */
export async function printProfile(context, page, action, { readableHint }) {
  const cdp = await context.newCDPSession(page)
  await cdp.send('Profiler.enable')
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
  await cdp.send('Profiler.start')
  await action()
  const { profile } = await cdp.send('Profiler.stop')
  const spots = hotSpots(profile, 15)
  console.log(`where the script time goes, one profiled run${readableHint ? ` (${readableHint})` : ''}:`)
  console.log('  self time per function:')
  for (const [where, time] of spots.self) console.log(`${ms(time).padStart(9)} ms  ${where}`)
  console.log("  total time of the client's own functions (with what they call):")
  for (const [where, time] of spots.total) console.log(`${ms(time).padStart(9)} ms  ${where}`)
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}
export const ms = (value) => value.toFixed(1)

/**
 * Prints the table of measured runs and how the scripting median and maximum compare with the
 * target; `span` lines say what one run holds. Returns the scripting median.
 */
export function printRuns({ title, span, runs, targetMs, wallTargetMs }) {
  console.log(title)
  // Other work on a small machine stretches every figure; say how busy it was.
  console.log(`  machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (1 min)`)
  for (const line of span) console.log(`  ${line}`)
  console.log('  scripting / rendering = main-thread CPU time of script (JS, microtasks, GC) / of style,')
  console.log('  layout and paint, from a Chromium trace of the span; wall = performance.measure of it;')
  console.log(`  longest task = longest main-thread task in the span. ${WARM_UP_RUNS} warm-up runs not counted.`)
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
  const wallMedian = median(runs.map((r) => r.wall))
  console.log(
    `scripting: median ${ms(scriptMedian)} ms, max ${ms(scriptMax)} ms` +
      ` | rendering median ${ms(median(runs.map((r) => r.rendering)))} ms` +
      ` | wall median ${ms(wallMedian)} ms`,
  )
  const verdict = (value, target) => (value <= target ? 'within target' : 'over target')
  console.log(
    `target: scripting <= ${targetMs} ms -> median ${verdict(scriptMedian, targetMs)}, max ${verdict(scriptMax, targetMs)}`,
  )
  if (wallTargetMs !== undefined) {
    console.log(`target: wall <= ${wallTargetMs} ms -> median ${verdict(wallMedian, wallTargetMs)}`)
  }
  return scriptMedian
}
