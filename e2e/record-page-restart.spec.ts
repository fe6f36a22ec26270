import type { APIRequestContext, Dialog, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, test } from './fixtures'
import { restartService, stopService } from './serviceControl'

// The local service really goes away in the middle of a save and comes back on the same data
// folder. Whatever the page saw, the draft must survive and the records must be stored once.

const UNKNOWN_OUTCOME = '保存结果待确认。请先核对当天时间线，再决定是否重试。'
const ASK_PENDING = '上次保存结果待确认'
// The page hears of the failure only once the service has stopped, which waits for idle
// keep-alive connections to time out.
const STOP_WAIT_MS = 20_000

const input = (page: Page) => page.getByTestId('capture-input')
// Other notices (a failed reload while the service is down, learned tags) may show beside it.
const toast = (page: Page, kind: 'error' | 'success', text: string) =>
  page.getByTestId(`toast-${kind}`).filter({ hasText: text })

async function openDay(page: Page, date: string): Promise<void> {
  await page.getByTestId('record-date').fill(date)
  await expect(page.getByTestId('canvas-status')).not.toHaveText('正在读取当天记录…')
}

/** The user's records overlapping one day, read from the service itself. */
async function storedRecords(api: APIRequestContext, token: string, date: string) {
  const response = await api.get(`${API_BASE}/records`, {
    params: { startDate: date, endDate: date, overlap: 'true', limit: 100 },
    headers: { Authorization: `Bearer ${token}` },
  })
  expect(response.ok()).toBe(true)
  const body = (await response.json()) as {
    data: { records: { content?: string; startTime?: string; endTime?: string }[] }
  }
  return body.data.records.map((record) => ({
    content: record.content,
    start: Date.parse(String(record.startTime)),
    end: Date.parse(String(record.endTime)),
  }))
}

/**
 * Runs an action that makes the page ask a yes/no question, answers yes, and returns the
 * question. Works with the app's own dialog and with the browser's confirm box.
 */
async function confirmNextQuestion(page: Page, action: () => Promise<void>): Promise<string> {
  let native: string | null = null
  const onDialog = (dialog: Dialog) => {
    native = dialog.message()
    void dialog.accept()
  }
  page.once('dialog', onDialog)
  try {
    await action()
    const inApp = page.getByTestId('choice-dialog')
    await expect.poll(async () => native !== null || (await inApp.isVisible())).toBe(true)
    if (native !== null) return native
    const message = await page.getByTestId('choice-message').innerText()
    await page.getByTestId('choice-confirm').click()
    await expect(inApp).toBeHidden()
    return message
  } finally {
    page.off('dialog', onDialog)
  }
}

test.describe('a save interrupted by the service stopping', () => {
  test.describe.configure({ timeout: 60_000 })

  // Every case leaves the service running again, even when it fails half-way.
  test.afterEach(async () => {
    await restartService().catch(() => undefined)
  })

  test('a record stored just before the service stopped is kept once and never sent twice', async ({
    signedInPage: page,
    signedInUser: user,
    request,
  }) => {
    const date = '2026-02-03'
    const line = '09:00-10:30 读书 #学习'
    await page.goto('/app')
    await openDay(page, date)

    // The service stores the batch, then stops before its reply reaches the page.
    await page.route(
      '**/api/records/batch',
      async (route) => {
        await route.fetch()
        await stopService()
        await route.abort('connectionreset')
      },
      { times: 1 },
    )
    await input(page).fill(line)
    await page.getByTestId('capture-save').click()
    await expect(toast(page, 'error', UNKNOWN_OUTCOME)).toBeVisible({ timeout: STOP_WAIT_MS })
    await expect(input(page)).toHaveValue(line)

    await restartService()
    await page.reload()
    await openDay(page, date)
    await expect(input(page)).toHaveValue(line)
    const block = page.getByTestId('canvas-block')
    await expect(block).toHaveCount(1)
    await expect(block).toContainText('09:00 – 10:30')

    // Saving the kept draft again asks first, and then the stored range refuses it.
    const asked = await confirmNextQuestion(page, () => page.getByTestId('capture-save').click())
    expect(asked).toContain(ASK_PENDING)
    await expect(toast(page, 'error', '该时间段已经录入，请不要重复录入')).toBeVisible()
    await expect(block).toHaveCount(1)
    await expect(input(page)).toHaveValue(line)

    expect(await storedRecords(request, user.token, date)).toEqual([
      {
        content: '读书',
        start: Date.parse(`${date}T09:00:00+08:00`),
        end: Date.parse(`${date}T10:30:00+08:00`),
      },
    ])
  })

  test('a save that never reached the stopped service keeps its draft and is stored once after confirming', async ({
    signedInPage: page,
    signedInUser: user,
    request,
  }) => {
    const date = '2026-02-05'
    const line = '14:00-15:00 写报告 #工作'
    await page.goto('/app')
    await openDay(page, date)

    // The service goes away while the request is still in the browser: the connection is refused.
    await page.route(
      '**/api/records/batch',
      async (route) => {
        await stopService()
        await route.continue()
      },
      { times: 1 },
    )
    await input(page).fill(line)
    await page.getByTestId('capture-save').click()
    await expect(toast(page, 'error', UNKNOWN_OUTCOME)).toBeVisible({ timeout: STOP_WAIT_MS })
    await expect(input(page)).toHaveValue(line)

    await restartService()
    await page.reload()
    await openDay(page, date)
    await expect(input(page)).toHaveValue(line)
    await expect(page.getByTestId('canvas-block')).toHaveCount(0)
    expect(await storedRecords(request, user.token, date)).toEqual([])

    const asked = await confirmNextQuestion(page, () => page.getByTestId('capture-save').click())
    expect(asked).toContain(ASK_PENDING)
    await expect(toast(page, 'success', '成功保存 1 条记录！')).toBeVisible()
    await expect(input(page)).toHaveValue('')
    await expect(page.getByTestId('canvas-block')).toHaveCount(1)

    expect(await storedRecords(request, user.token, date)).toEqual([
      {
        content: '写报告',
        start: Date.parse(`${date}T14:00:00+08:00`),
        end: Date.parse(`${date}T15:00:00+08:00`),
      },
    ])
    // The mark is gone with the draft: the day starts clean after a reload.
    await page.reload()
    await openDay(page, date)
    await expect(input(page)).toHaveValue('')
  })
})
