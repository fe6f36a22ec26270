// Starts the local service on a scratch data folder, stores 500 todos on one day (50 of them
// weekly series) for a new account, serves the built client and times the todo workspace's today
// tab switching to that day.
import { call, printProfile, printRuns, startPageBench } from '../lib/page-bench.mjs'

const TARGET_MS = 60
// From the press to the painted frame, request and reply included.
const WALL_TARGET_MS = 120
const PLAIN = 450
const SERIES = 50
const TODOS = PLAIN + SERIES
// The account's zone is the service's default one; the browser gets the same so the day lines up.
const ZONE = 'Asia/Shanghai'
const DAY = '2026-01-15'
const EMPTY_DAY = '2026-01-14'
const PROFILE = process.env.TODO_TODAY_PROFILE === '1'

const TAGS = ['工作', '学习', '健康', '生活/家务', '工作/会议']

/** 450 plain todos with tags, quadrants and planned spans, and 50 weekly series falling on the day. */
function dayOfTodos() {
  const weekday = ((new Date(`${DAY}T12:00:00Z`).getUTCDay() + 6) % 7) + 1
  const plain = Array.from({ length: PLAIN }, (_, i) => {
    const hour = String(6 + (i % 14)).padStart(2, '0')
    return {
      title: `待办 ${i + 1}`,
      taskDate: DAY,
      tags: [TAGS[i % TAGS.length]],
      tag: TAGS[i % TAGS.length],
      isImportant: i % 3 === 0,
      priority: 1 + (i % 3),
      plannedStartTime: `${DAY}T${hour}:00`,
      plannedEndTime: `${DAY}T${hour}:30`,
      sortOrder: i,
      status: i % 10 === 0 ? 'completed' : i % 7 === 0 ? 'in-progress' : 'pending',
    }
  })
  const series = Array.from({ length: SERIES }, (_, i) => ({
    title: `每周 ${i + 1}`,
    taskDate: DAY,
    isRecurring: true,
    repeatDays: [weekday],
    tags: [TAGS[i % TAGS.length]],
    tag: TAGS[i % TAGS.length],
  }))
  return [...plain, ...series]
}

/** Presses "next day" and resolves once `count` rows are in the list and painted. */
function switchDay({ count }) {
  const next = document.querySelector('[data-testid="todo-next-day"]')
  const shown = () => document.querySelectorAll('[data-testid="todo-row"]').length
  performance.clearMarks()
  performance.clearMeasures()
  performance.mark('day-switch')
  next.click()
  const deadline = performance.now() + 20_000
  return new Promise((resolve, reject) => {
    const check = () => {
      if (shown() !== count) {
        if (performance.now() > deadline) reject(new Error(`${shown()} of ${count} rows after 20 s`))
        else requestAnimationFrame(check)
        return
      }
      requestAnimationFrame(() =>
        setTimeout(() => resolve(performance.measure('day-drawn', 'day-switch').duration), 0),
      )
    }
    requestAnimationFrame(check)
  })
}

const bench = await startPageBench({ name: 'todo-today' })
try {
  const session = await bench.register()
  const todos = dayOfTodos()
  for (let i = 0; i < todos.length; i += 20)
    await Promise.all(todos.slice(i, i + 20).map((todo) => call('POST', '/todos', todo, session.token)))
  const listed = await call('GET', `/todos?taskDate=${DAY}`, undefined, session.token)
  if (listed.length !== TODOS) throw new Error(`the day lists ${listed.length} of ${TODOS} todos`)

  const { context, page } = await bench.openPage(session, { zone: ZONE })
  const rows = page.locator('[data-testid="todo-row"]')
  const showEmptyDay = async () => {
    await page.goto(`${bench.origin}/todo?date=${EMPTY_DAY}`)
    await page.getByText('还没有任务，点击下方按钮开始添加').waitFor()
    // Let the first reads (all todos, tags, records) settle before the timed switch.
    await page.waitForLoadState('networkidle')
    await page.waitForTimeout(300)
  }
  await showEmptyDay()

  const runs = await bench.traceRuns(page, () => page.evaluate(switchDay, { count: TODOS }), {
    startMark: 'day-switch',
    endMark: 'day-drawn',
    between: async () => {
      if ((await rows.count()) !== TODOS) throw new Error('the day did not show every todo')
      await showEmptyDay()
    },
  })
  const scriptMedian = printRuns({
    title: `todo today tab: switching to a day with ${TODOS} todos (${SERIES} series) until every row is painted`,
    span: [
      'span: from pressing "next day" until the frame after all rows are in the DOM;',
      'it holds the request to the local service, reading the reply, grouping and the render.',
    ],
    runs,
    targetMs: TARGET_MS,
    wallTargetMs: WALL_TARGET_MS,
  })
  if (PROFILE || scriptMedian > TARGET_MS) {
    await printProfile(context, page, () => page.evaluate(switchDay, { count: TODOS }), {
      readableHint: PROFILE ? '' : 'minified names; TODO_TODAY_PROFILE=1 for readable ones',
    })
  }
} finally {
  await bench.stop()
}
