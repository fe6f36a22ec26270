import type { APIRequestContext, Locator, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, test, type TestUser } from './fixtures'
import { pageDay } from './pageClock'

interface TodoRow {
  id: number
  title: string
  status: string
  taskDate: string | null
  sortOrder?: number
}

async function call<T>(request: APIRequestContext, user: TestUser, path: string) {
  const response = await request.get(`${API_BASE}${path}`, { headers: { Authorization: `Bearer ${user.token}` } })
  return ((await response.json()) as { data: T }).data
}

/** Drags with the pointer in small steps, as the list's drag library expects. */
async function drag(page: Page, from: Locator, to: Locator) {
  const a = (await from.boundingBox())!
  const b = (await to.boundingBox())!
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2)
  await page.mouse.down()
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2 + 8, { steps: 4 })
  await page.mouse.move(b.x + b.width / 2, b.y + 4, { steps: 12 })
  await page.mouse.move(b.x + b.width / 2, b.y + 2, { steps: 4 })
  await page.mouse.up()
}

const rowTitles = (page: Page) => page.getByTestId('inbox-row-title').allInnerTexts()

test('jotting, sticky notes that a reload keeps, a tag filter, a drag that a reload keeps, two scheduled for tomorrow and a note completed', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(120_000)
  await page.goto('/inbox')
  await expect(page.getByTestId('inbox-empty')).toBeVisible()
  const quick = page.getByTestId('inbox-quick-input')
  for (const line of ['写方案 #工作', '买牛奶', '读论文 #学习']) {
    await quick.fill(line)
    await quick.press('Enter')
    await expect(page.getByTestId('inbox-row-title').filter({ hasText: line.split(' ')[0] })).toHaveCount(1)
  }
  await expect(page.getByTestId('inbox-count')).toHaveText('3')
  expect(await rowTitles(page)).toEqual(['写方案', '买牛奶', '读论文'])

  // The mode is remembered.
  await page.getByTestId('inbox-mode-sticky').click()
  await expect(page.getByTestId('inbox-note')).toHaveCount(3)
  await page.reload()
  await expect(page.getByTestId('inbox-note')).toHaveCount(3)
  await page.getByTestId('inbox-mode-list').click()
  await expect(page.getByTestId('inbox-row')).toHaveCount(3)

  // Filters by first-level tag and the untagged tab.
  await expect(page.getByTestId('inbox-tab-all')).toContainText('3')
  await page.getByTestId('inbox-tab-工作').click()
  expect(await rowTitles(page)).toEqual(['写方案'])
  await page.getByTestId('inbox-tab-默认').click()
  expect(await rowTitles(page)).toEqual(['买牛奶'])
  await page.getByTestId('inbox-tab-all').click()
  await page.getByTestId('inbox-search').fill('论文')
  expect(await rowTitles(page)).toEqual(['读论文'])
  await page.getByTestId('inbox-search').fill('')

  // Manual order by drag: the last row goes first, and stays there after a reload.
  await expect(page.getByTestId('inbox-row')).toHaveCount(3)
  await drag(page, page.getByTestId('inbox-handle').nth(2), page.getByTestId('inbox-row').nth(0))
  await expect.poll(() => rowTitles(page)).toEqual(['读论文', '写方案', '买牛奶'])
  await expect
    .poll(async () =>
      (await call<TodoRow[]>(request, user, '/todos?taskDate=null'))
        .sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0))
        .map((todo) => todo.title),
    )
    .toEqual(['读论文', '写方案', '买牛奶'])
  await page.reload()
  await expect.poll(() => rowTitles(page)).toEqual(['读论文', '写方案', '买牛奶'])

  // Two selected go to tomorrow and leave the inbox.
  const rows = page.getByTestId('inbox-row')
  await rows.filter({ hasText: '读论文' }).getByTestId('inbox-select').check()
  await rows.filter({ hasText: '买牛奶' }).getByTestId('inbox-select').check()
  await expect(page.getByTestId('inbox-selection-bar')).toContainText('已选 2 项')
  await page.getByTestId('inbox-bulk-tomorrow').click()
  await expect(page.getByTestId('inbox-row')).toHaveCount(1)
  await expect(page.getByTestId('inbox-count')).toHaveText('1')
  const tomorrow = pageDay(1)
  const moved = await call<TodoRow[]>(request, user, `/todos?taskDate=${tomorrow}`)
  expect(moved.map((todo) => todo.title).sort()).toEqual(['买牛奶', '读论文'].sort())
  await page.goto(`/todo?date=${tomorrow}`)
  await expect(page.getByTestId('todo-row-title').filter({ hasText: '读论文' })).toHaveCount(1)
  await expect(page.getByTestId('todo-row-title').filter({ hasText: '买牛奶' })).toHaveCount(1)

  // Completing from a note: it moves to the completed tab.
  await page.goto('/inbox')
  await page.getByTestId('inbox-mode-sticky').click()
  await page.getByTestId('inbox-note').filter({ hasText: '写方案' }).getByTestId('inbox-note-done').click()
  await expect(page.getByTestId('inbox-tab-__completed__')).toContainText('1')
  await expect(page.getByTestId('inbox-empty')).toHaveCount(0)
  await expect(page.getByTestId('inbox-count')).toHaveText('0')
  const left = await call<TodoRow[]>(request, user, '/todos?taskDate=null')
  expect(left.map((todo) => [todo.title, todo.status])).toEqual([['写方案', 'completed']])
})
