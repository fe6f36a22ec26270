// Starts the local service on a scratch data folder, stores 300 short records on one day for a
// new account, serves the built client and times the record page switching to that day.
import { call, printProfile, printRuns, startPageBench } from '../lib/page-bench.mjs'

const TARGET_MS = 40
const WALL_TARGET_MS = 120
const RECORDS = 300
// The account's zone is the service's default one; the browser gets the same so the day lines up.
const ZONE = 'Asia/Shanghai'
const ZONE_OFFSET = '+08:00'
const DAY = '2026-01-15'
const EMPTY_DAY = '2026-01-14'
const PROFILE = process.env.RECORD_PAGE_PROFILE === '1'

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

const bench = await startPageBench({ name: 'record-page' })
try {
  const session = await bench.register()
  const stored = await call('POST', '/records/batch', dayOfRecords(), session.token)
  const storedCount = Array.isArray(stored) ? stored.length : (stored?.records?.length ?? 0)
  if (storedCount !== RECORDS) throw new Error(`the service stored ${storedCount} of ${RECORDS} records`)

  const { context, page } = await bench.openPage(session, { zone: ZONE })
  await page.goto(`${bench.origin}/app`)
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

  const runs = await bench.traceRuns(page, () => page.evaluate(switchDay, { day: DAY, count: RECORDS }), {
    startMark: 'day-switch',
    endMark: 'day-drawn',
    between: async () => {
      if ((await blocks.count()) !== RECORDS) throw new Error('the day did not show every record')
      await showEmptyDay()
    },
  })
  const scriptMedian = printRuns({
    title: `record page: switching to a day with ${RECORDS} records until every block is painted`,
    span: [
      'span: from setting the date field until the frame after all blocks are in the DOM;',
      'it holds the request to the local service, reading the reply, the day layout and the render.',
    ],
    runs,
    targetMs: TARGET_MS,
    wallTargetMs: WALL_TARGET_MS,
  })
  if (PROFILE || scriptMedian > TARGET_MS) {
    await printProfile(context, page, () => page.evaluate(switchDay, { day: DAY, count: RECORDS }), {
      readableHint: PROFILE ? '' : 'minified names; RECORD_PAGE_PROFILE=1 for readable ones',
    })
  }
} finally {
  await bench.stop()
}
