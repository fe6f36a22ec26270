// Starts the local service on a scratch data folder, stores 1,000 inbox todos (some with subtasks
// and tags) for a new account, serves the built client and times the workspace's inbox tab
// drawing them as sticky notes.
import { call, printProfile, printRuns, startPageBench } from '../lib/page-bench.mjs'

const TARGET_MS = 80
const TODOS = 1000
const ZONE = 'Asia/Shanghai'
const PROFILE = process.env.INBOX_PROFILE === '1'
const TAGS = ['工作', '学习', '健康', '生活/家务', '工作/会议', '']
const COLOURS = ['yellow', 'green', 'blue', 'pink', 'white']

function inboxTodos() {
  return Array.from({ length: TODOS }, (_, i) => {
    const tag = TAGS[i % TAGS.length]
    return {
      title: `收集 ${i + 1}`,
      taskDate: null,
      description: i % 4 === 0 ? `备注 ${i} https://example.org/${i}` : '',
      tags: tag ? [tag] : [],
      tag,
      isImportant: i % 3 === 0,
      priority: 1 + (i % 3),
      noteColor: COLOURS[i % COLOURS.length],
      sortOrder: i,
      status: i % 25 === 0 ? 'completed' : 'pending',
    }
  })
}

/** Opens the inbox tab and resolves once `count` notes are in the DOM and painted. */
function openInbox({ count }) {
  const tab = document.querySelector('[data-testid="todo-tab-inbox"]')
  const shown = () => document.querySelectorAll('[data-testid="inbox-note"]').length
  performance.clearMarks()
  performance.clearMeasures()
  performance.mark('inbox-open')
  tab.click()
  const deadline = performance.now() + 20_000
  return new Promise((resolve, reject) => {
    const check = () => {
      if (shown() !== count) {
        if (performance.now() > deadline) reject(new Error(`${shown()} of ${count} notes after 20 s`))
        else requestAnimationFrame(check)
        return
      }
      requestAnimationFrame(() =>
        setTimeout(() => resolve(performance.measure('inbox-drawn', 'inbox-open').duration), 0),
      )
    }
    requestAnimationFrame(check)
  })
}

const bench = await startPageBench({ name: 'inbox' })
try {
  const session = await bench.register()
  const todos = inboxTodos()
  for (let i = 0; i < todos.length; i += 20)
    await Promise.all(todos.slice(i, i + 20).map((todo) => call('POST', '/todos', todo, session.token)))
  const listed = await call('GET', '/todos?taskDate=null', undefined, session.token)
  if (listed.length !== TODOS) throw new Error(`the inbox lists ${listed.length} of ${TODOS} todos`)
  const open = todos.filter((todo) => todo.status !== 'completed').length

  const { context, page } = await bench.openPage(session, { zone: ZONE })
  await page.addInitScript(() => localStorage.setItem('inbox_display_mode', 'sticky'))
  const showToday = async () => {
    await page.goto(`${bench.origin}/todo?view=today`)
    await page.locator('[data-testid="todo-tab-inbox"]').waitFor()
    await page.waitForLoadState('networkidle')
    await page.waitForTimeout(300)
  }
  await showToday()

  const runs = await bench.traceRuns(page, () => page.evaluate(openInbox, { count: open }), {
    startMark: 'inbox-open',
    endMark: 'inbox-drawn',
    between: showToday,
  })
  const scriptMedian = printRuns({
    title: `inbox tab: ${TODOS} inbox todos (${open} open) drawn as sticky notes`,
    span: [
      'span: from pressing the inbox tab until the frame after every open note is in the DOM;',
      'it holds the request to the local service, reading the reply, grouping, ordering and the render.',
    ],
    runs,
    targetMs: TARGET_MS,
  })
  if (PROFILE || scriptMedian > TARGET_MS) {
    await printProfile(context, page, () => page.evaluate(openInbox, { count: open }), {
      readableHint: PROFILE ? '' : 'minified names; INBOX_PROFILE=1 for readable ones',
    })
  }
} finally {
  await bench.stop()
}
