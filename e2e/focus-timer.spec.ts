import type { APIRequestContext } from '@playwright/test'
import { expect, test, type TestUser } from './fixtures'
import { API_BASE } from './environment'

// A morning on the fake clock: every timer of the page follows it.
const START = new Date('2026-11-05T09:00:00+08:00')

async function dayRecords(api: APIRequestContext, user: TestUser, date: string) {
  const response = await api.get(`${API_BASE}/records`, {
    params: { startDate: date, endDate: date, overlap: 'true', limit: '100' },
    headers: { Authorization: `Bearer ${user.token}` },
  })
  const body = await response.json()
  return body.data.records as { content: string; startTime: string; endTime: string; importSource: string | null }[]
}

test('a pomodoro reloaded halfway resumes and ends as one 25-minute focus record', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  // A reload and two jumps of the clock: more steps than most tests.
  test.setTimeout(60_000)
  // The fake clock runs on from 09:00 at the real pace; the test makes it jump.
  await page.clock.install({ time: START })
  await page.goto('/app?date=2026-11-05')

  await page.getByTestId('focus-capture-input').fill('写周报 #工作')
  await page.getByTestId('focus-capture-start').click()
  const panel = page.getByTestId('focus-panel')
  await expect(panel.getByTestId('focus-subject')).toContainText('写周报')
  await panel.getByTestId('focus-mode-pomodoro').click()
  await panel.getByTestId('focus-start').click()
  await expect(panel.getByTestId('focus-status')).toHaveText('专注中')
  await panel.press('Escape')

  // Ten minutes pass in one jump, as for a page in the background: the time comes from the clock.
  await page.clock.fastForward('10:00')
  await expect(page.getByTestId('focus-slot-time')).toHaveText(/^14:\d\d$/)

  await page.reload()
  const restore = page.getByTestId('focus-restore')
  await expect(restore).toContainText('「写周报」')
  await expect(restore.getByTestId('focus-restore-summary')).toHaveText(/^开始于 11月5日 09:0\d，已计时 10 分钟$/)
  await restore.getByTestId('focus-restore-resume').click()
  await expect(page.getByTestId('focus-slot-time')).toHaveText(/^14:\d\d$/)

  // The work phase ends at 25:00 and records itself; the break starts.
  await page.clock.fastForward('16:00')
  await expect(page.getByTestId('toast-success').filter({ hasText: '本轮 25 分钟番茄专注已自动记录' })).toBeVisible()
  await page.getByTestId('focus-slot').click()
  await expect(panel.getByTestId('focus-status')).toHaveText('短休息')

  // Ending in the break writes nothing more.
  await panel.getByTestId('focus-end').click()
  await expect(panel.getByTestId('focus-result')).toContainText('已完成的番茄工作阶段均已自动记录')
  await expect(page.getByTestId('focus-slot')).toHaveCount(0)

  const records = await dayRecords(request, user, '2026-11-05')
  expect(records).toHaveLength(1)
  expect(records[0]).toMatchObject({ content: '专注：写周报', importSource: 'focus_timer' })
  const start = Date.parse(records[0].startTime)
  expect(Date.parse(records[0].endTime) - start).toBe(25 * 60_000)
  // Started when the button was pressed, a few real seconds after 09:00.
  expect(start - START.getTime()).toBeGreaterThanOrEqual(0)
  expect(start - START.getTime()).toBeLessThan(60_000)
  // The canvas shows it as soon as the day reloads.
  await expect(page.getByTestId('canvas-block').filter({ hasText: '写周报' })).toHaveCount(1)
})

test("a countdown started from a todo's detail raises the todo's actual time by the worked hours", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const auth = { Authorization: `Bearer ${user.token}` }
  const created = await request.post(`${API_BASE}/todos`, {
    data: { title: '整理笔记', taskDate: '2026-11-05', estimatedTime: 2 },
    headers: auth,
  })
  const todo = (await created.json()).data as { id: number }
  // 1.5 hours already worked on it.
  await request.post(`${API_BASE}/records`, {
    data: { startTime: '2026-11-05T07:00:00+08:00', endTime: '2026-11-05T08:30:00+08:00', content: '整理笔记', todoId: todo.id },
    headers: auth,
  })

  await page.clock.install({ time: new Date('2026-11-05T10:00:00+08:00') })
  await page.goto('/todo?date=2026-11-05')
  await page.getByTestId('todo-row').filter({ hasText: '整理笔记' }).first().click()
  await page.getByTestId('todo-start-focus').click()
  const panel = page.getByTestId('focus-panel')
  await expect(panel.getByTestId('focus-subject')).toContainText('整理笔记')
  await panel.getByTestId('focus-mode-custom').click()
  await panel.getByTestId('focus-countdown-25').click()
  await panel.getByTestId('focus-start').click()
  await expect(panel.getByTestId('focus-status')).toHaveText('倒计时专注中')

  // The countdown ends by itself at 25:00 and saves 25 minutes against the todo.
  await page.clock.fastForward('25:30')
  const result = panel.getByTestId('focus-result')
  await expect(result).toContainText('本次专注 25 分钟，已生成时间记录。')
  await expect(result).toContainText('效率评估：高效')

  const reread = await request.get(`${API_BASE}/todos/${todo.id}`, { headers: auth })
  const actual = (await reread.json()).data.actualTime as number
  expect(actual).toBeCloseTo(1.5 + 25 / 60, 2)
})

test('the privacy screen hides a running session across a reload and leaves only with the exit code', async ({
  signedInPage: page,
}) => {
  // A reload and a code check: more steps than most tests.
  test.setTimeout(60_000)
  await page.goto('/app')
  await page.getByTestId('focus-capture-input').fill('面试准备 #求职')
  await page.getByTestId('focus-capture-start').click()
  const panel = page.getByTestId('focus-panel')
  // A chosen background is kept.
  await panel.getByTestId('focus-scene-ocean').click()
  await expect(panel.getByTestId('focus-scene')).toHaveAttribute('data-scene', 'ocean')
  await panel.getByTestId('focus-privacy-toggle').check()
  await panel.getByTestId('focus-privacy-code-new').fill('12')
  await panel.getByTestId('focus-privacy-save-code').click()
  await expect(page.getByTestId('toast-error').filter({ hasText: '退出码需为 4～6 位数字' })).toBeVisible()
  await panel.getByTestId('focus-privacy-code-new').fill('4711')
  await panel.getByTestId('focus-privacy-save-code').click()
  await expect(page.getByTestId('toast-success').filter({ hasText: '退出码已保存' })).toBeVisible()
  expect(await page.evaluate(() => localStorage.getItem('qz_focus_privacy_pin_hash'))).toMatch(/^[0-9a-f]{64}$/)

  await panel.getByTestId('focus-start').click()
  const cover = page.getByTestId('focus-privacy')
  await expect(cover).toContainText('当前内容已隐藏')
  await expect(cover).toContainText('专注任务、标签和页面内容不会显示')
  await expect(cover).not.toContainText('面试准备')

  // The lock survives a reload; the restore offer does not name the subject.
  await page.reload()
  await expect(cover).toBeVisible()
  await expect(page.getByTestId('focus-restore')).toContainText('「此前的专注」')

  await cover.getByTestId('focus-privacy-leave').click()
  await cover.getByTestId('focus-privacy-code').fill('1234')
  await cover.getByTestId('focus-privacy-leave').click()
  await expect(cover).toContainText('退出码不正确')
  await cover.getByTestId('focus-privacy-code').fill('4711')
  await cover.getByTestId('focus-privacy-leave').click()
  await expect(cover).toBeHidden()
  // Resuming the session locks the page again.
  await page.getByTestId('focus-restore-resume').click()
  await expect(cover).toBeVisible()
  // Leaving the browser's full screen keeps the cover.
  await expect.poll(() => page.evaluate(() => document.fullscreenElement !== null)).toBe(true)
  await page.evaluate(() => document.exitFullscreen())
  await expect(cover).toBeVisible()
  await cover.getByTestId('focus-privacy-leave').click()
  await cover.getByTestId('focus-privacy-code').fill('4711')
  await cover.getByTestId('focus-privacy-leave').click()
  await expect(cover).toBeHidden()
  await page.getByTestId('focus-slot').click()
  await expect(panel.getByTestId('focus-scene')).toHaveAttribute('data-scene', 'ocean')
  await expect(panel.getByTestId('focus-subject')).toContainText('面试准备')
})
