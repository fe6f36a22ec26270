import type { APIRequestContext, Locator, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, registerUser, seedSession, test, type TestUser } from './fixtures'
import { pageDay } from './pageClock'

interface TodoRow {
  id: number
  title: string
  status: string
  taskDate: string | null
  sortOrder?: number
}

async function call<T>(request: APIRequestContext, user: TestUser, path: string) {
  const response = await request.get(`${API_BASE}${path}`, {
    headers: { Authorization: `Bearer ${user.token}` },
  })
  return ((await response.json()) as { data: T }).data
}

/** Drags with the pointer in small steps, as the list's drag library expects. */
async function drag(page: Page, from: Locator, to: Locator) {
  const a = (await from.boundingBox())!
  const b = (await to.boundingBox())!
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2)
  await page.mouse.down()
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2 + 8, {
    steps: 4,
  })
  await page.mouse.move(b.x + b.width / 2, b.y + 4, { steps: 12 })
  await page.mouse.move(b.x + b.width / 2, b.y + 2, { steps: 4 })
  await page.mouse.up()
}

const rowTitles = (page: Page) => page.getByTestId('inbox-row-title').allInnerTexts()

test('jotting, sticky notes that a reload keeps, a tag filter, a drag that a reload keeps, two scheduled for tomorrow, one sent back and a note completed', async ({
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

  // And back: one of them returns to the inbox from its day.
  await page
    .getByTestId('todo-row')
    .filter({ hasText: '买牛奶' })
    .getByRole('button', { name: '放回收集箱' })
    .click()
  await expect(page.getByTestId('todo-row-title').filter({ hasText: '买牛奶' })).toHaveCount(0)

  // Completing from a note: it moves to the completed tab.
  await page.goto('/inbox')
  await expect(page.getByTestId('inbox-count')).toHaveText('2')
  await page.getByTestId('inbox-mode-sticky').click()
  await page.getByTestId('inbox-note').filter({ hasText: '写方案' }).getByTestId('inbox-note-done').click()
  await expect(page.getByTestId('inbox-tab-__completed__')).toContainText('1')
  await expect(page.getByTestId('inbox-count')).toHaveText('1')
  const left = await call<TodoRow[]>(request, user, '/todos?taskDate=null')
  expect(left.map((todo) => [todo.title, todo.status]).sort()).toEqual([
    ['买牛奶', 'pending'],
    ['写方案', 'completed'],
  ])
})

test('twelve pasted lines with an empty and an over-long one become exactly the valid todos, once, however often create is pressed', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(120_000)
  const today = pageDay()
  const long = '长'.repeat(501)
  const lines = [
    '1. 背英语单词',
    '- [x] 买菜',
    '（2）写周报',
    '写方案 #工作',
    '',
    '* 排版论文',
    '• 上 FPGA 理论课',
    '3、检查论文',
    long,
    '[ ] 打电话给妈妈',
    '(4) 交水费',
    '跑步',
  ]
  await page.goto('/todo')
  await page.getByTestId('todo-new-menu').click()
  await page.getByRole('menuitem', { name: '批量添加' }).click()
  const text = page.getByTestId('batch-text')
  await expect(text).toBeFocused()
  await text.fill(lines.join('\n'))
  await text.press('Control+Enter')
  await expect(page.getByTestId('batch-item')).toHaveCount(11)
  await expect(page.getByTestId('batch-count')).toHaveText('11 项待办')
  await expect(page.getByTestId('batch-item-title').nth(1)).toHaveValue('买菜')
  await expect(page.getByTestId('batch-item-title').nth(2)).toHaveValue('写周报')

  // An emptied title is refused before sending, the over-long one by the service.
  await page.getByTestId('batch-item-title').nth(10).fill('  ')
  await page.getByTestId('batch-create').dblclick()
  await expect(page.getByTestId('batch-result')).toBeVisible()
  await expect(page.getByTestId('batch-summary')).toHaveText('成功 9 项，失败 2 项')
  const failures = page.getByTestId('batch-result-item').filter({ hasText: '!' })
  await expect(failures).toHaveCount(2)
  await expect(page.getByTestId('batch-result')).toContainText('任务标题不能为空')
  await expect(page.getByTestId('batch-result')).toContainText('任务标题不能超过500个字符')
  await page.getByTestId('batch-retry').click()
  await expect(page.getByTestId('batch-summary')).toHaveText('成功 9 项，失败 2 项')

  const made = await call<(TodoRow & { tags?: string[] })[]>(request, user, `/todos?taskDate=${today}`)
  expect(made.map((todo) => todo.title).sort()).toEqual(
    [
      '背英语单词',
      '买菜',
      '写周报',
      '写方案',
      '排版论文',
      '上 FPGA 理论课',
      '检查论文',
      '打电话给妈妈',
      '交水费',
    ].sort(),
  )
  expect(made.find((todo) => todo.title === '写方案')?.tags).toEqual(['工作'])
  await page.getByTestId('batch-finish').click()
  await expect(page.getByTestId('batch-todo')).toHaveCount(0)
})

test('batch entry from the inbox tab files the lines into the inbox', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await page.goto('/todo')
  await page.getByTestId('todo-tab-inbox').click()
  await expect(page.getByTestId('inbox-view')).toBeVisible()
  await page.getByTestId('todo-new-menu').click()
  await page.getByRole('menuitem', { name: '批量添加' }).click()
  await page.getByTestId('batch-text').fill('甲\n乙\n甲')
  await page.getByTestId('batch-preview').click()
  await expect(page.getByTestId('batch-warning')).toHaveText(
    '检测到同名任务，已按原清单全部保留，请在创建前确认。',
  )
  await page.getByTestId('batch-create').click()
  await expect(page.getByTestId('batch-summary')).toHaveText('成功 3 项')
  // A created todo opens for its details; the list then shows the batch.
  await page.getByTestId('batch-result-item').nth(1).getByRole('button', { name: '详细设置' }).click()
  await expect(page.getByTestId('task-detail').getByRole('combobox', { name: '任务标题' })).toHaveValue('乙')
  await page.keyboard.press('Escape')
  await expect(page.getByTestId('task-detail')).toHaveCount(0)
  await expect(page.getByTestId('inbox-row')).toHaveCount(3)
  const inbox = await call<TodoRow[]>(request, user, '/todos?taskDate=null')
  expect(inbox.map((todo) => todo.title).sort()).toEqual(['乙', '甲', '甲'])
})

test('the assistant reads free text into preview items and refuses a text over its limit', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const tomorrow = pageDay(1)
  await page.goto('/todo')
  await page.getByTestId('todo-new-menu').click()
  await page.getByRole('menuitem', { name: '批量添加' }).click()
  const text = page.getByTestId('batch-text')
  await text.fill('字'.repeat(1801))
  await page.getByTestId('batch-assist').click()
  await expect(page.getByTestId('batch-error')).toHaveText(
    'AI 智能整理最多支持约 1800 字；可以改用“按行生成预览”，或分两批处理。',
  )
  // Typed text is not lost to a stray Escape: closing asks first.
  const asked: string[] = []
  page.once('dialog', (dialog) => {
    asked.push(dialog.message())
    void dialog.dismiss()
  })
  await text.press('Escape')
  await expect.poll(() => asked).toEqual(['当前批量清单还未创建完成，确定关闭吗？'])
  await expect(text).toBeVisible()
  await text.fill('明天下午3点到4点写方案\n买两本书')
  await page.getByTestId('batch-assist').click()
  await expect(page.getByTestId('batch-item')).toHaveCount(2)
  const titles = page.getByTestId('batch-item-title')
  await expect(titles.nth(0)).toHaveValue('写方案')
  await expect(titles.nth(1)).toHaveValue('买两本书')
  await expect(page.getByTestId('batch-item').nth(0)).toContainText(`${tomorrow} · 15:00–16:00`)
  await page.getByTestId('batch-create').click()
  await expect(page.getByTestId('batch-summary')).toHaveText('成功 2 项')
  const made = await call<(TodoRow & { plannedStartTime?: string })[]>(
    request,
    user,
    `/todos?taskDate=${tomorrow}`,
  )
  expect(made.find((todo) => todo.title === '写方案')?.plannedStartTime).toMatch(
    new RegExp(`^${tomorrow}T15:00`),
  )
})

test('a tag set on two selected todos at once, a colour and a priority from a note menu', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const post = (data: unknown) =>
    request.post(`${API_BASE}/todos`, { data, headers: { Authorization: `Bearer ${user.token}` } })
  await post({ title: '订机票', taskDate: null, tags: ['旅行'], tag: '旅行' })
  await post({ title: '换护照', taskDate: null })
  await post({ title: '收拾行李', taskDate: null })
  await page.goto('/inbox')
  const rows = page.getByTestId('inbox-row')
  await expect(rows).toHaveCount(3)
  await rows.filter({ hasText: '换护照' }).getByTestId('inbox-select').check()
  await rows.filter({ hasText: '收拾行李' }).getByTestId('inbox-select').check()
  await page.getByTestId('inbox-bulk-tags').click()
  const panel = page.getByTestId('inbox-tag-panel')
  await panel.getByPlaceholder('搜索或选择标签...').fill('旅')
  await panel.getByRole('button', { name: '旅行' }).click()
  await expect(panel).toHaveCount(0)
  await expect(page.getByTestId('inbox-selection-bar')).toHaveCount(0)
  await expect(page.getByTestId('inbox-tab-旅行')).toContainText('3')
  await expect(page.getByTestId('inbox-tab-默认')).toHaveCount(0)

  await page.getByTestId('inbox-mode-sticky').click()
  const note = page.getByTestId('inbox-note').filter({ hasText: '订机票' })
  await note.getByTestId('inbox-more').click()
  await page.getByTestId('inbox-item-menu').getByRole('menuitem', { name: '重要紧急', exact: true }).click()
  await expect(note).toContainText('重要紧急')
  await note.getByTestId('inbox-more').click()
  await page.getByTestId('inbox-item-menu').getByRole('menuitem', { name: '绿色', exact: true }).click()
  await expect(note).toHaveClass(/inbox-note--green/)
  const inbox = await call<(TodoRow & { tags?: string[]; noteColor?: string; isImportant?: boolean })[]>(
    request,
    user,
    '/todos?taskDate=null',
  )
  expect(inbox.map((todo) => [todo.title, todo.tags]).sort()).toEqual(
    [
      ['收拾行李', ['旅行']],
      ['换护照', ['旅行']],
      ['订机票', ['旅行']],
    ].sort(),
  )
  expect(inbox.find((todo) => todo.title === '订机票')).toMatchObject({
    noteColor: 'green',
    isImportant: true,
    priority: 1,
  })
})

test('batch entry from a day of the week board takes that day', async ({ signedInPage: page }) => {
  // Two days ahead is in this week or the next; the board is moved there when needed.
  const day = pageDay(2)
  await page.goto('/todo')
  await page.getByTestId('todo-tab-plan').click()
  await expect(page.getByTestId(`week-body-${pageDay()}`)).toBeVisible()
  const body = page.getByTestId(`week-body-${day}`)
  if (!(await body.count())) await page.getByRole('button', { name: '下一周' }).click()
  await body.dblclick({ position: { x: 20, y: 20 } })
  await page.getByRole('button', { name: '批量添加', exact: true }).click()
  await page.getByTestId('batch-text').fill('周会准备')
  await page.getByTestId('batch-preview').click()
  await expect(page.getByTestId('batch-item')).toContainText(`${day} · 未设置时间`)
})

test('a failed inbox read keeps the list and offers a retry', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await request.post(`${API_BASE}/todos`, {
    data: { title: '留着的任务', taskDate: null },
    headers: { Authorization: `Bearer ${user.token}` },
  })
  await page.goto('/inbox')
  await expect(page.getByTestId('inbox-row')).toHaveCount(1)
  // Inbox reads fail for a while; the quick entry's write goes through.
  let failing = true
  await page.route('**/api/todos?taskDate=null*', (route) =>
    failing ? route.fulfill({ status: 500, json: { success: false, message: 'down' } }) : route.continue(),
  )
  const quick = page.getByTestId('inbox-quick-input')
  await quick.fill('新想法')
  await quick.press('Enter')
  await expect(page.getByTestId('inbox-refresh-failed')).toContainText(
    '收集箱暂时无法更新，已保存的安排不会撤销，请重试刷新。',
  )
  await expect(page.getByTestId('inbox-row')).toHaveCount(1)
  failing = false
  await page.getByTestId('inbox-refresh-failed').getByRole('button', { name: '重试' }).click()
  await expect(page.getByTestId('inbox-refresh-failed')).toHaveCount(0)
  await expect(page.getByTestId('inbox-row')).toHaveCount(2)
})

// Pictures for a person to look at; they assert only what they show.
const SHOTS = '../test-results/screenshots'
for (const [theme, label] of [
  ['liquid', 'light'],
  ['night', 'dark'],
] as const) {
  test(`the inbox as notes and as a list, and batch entry, in the ${label} theme`, async ({
    page,
    request,
  }) => {
    const user = await registerUser(request, '林小舟')
    const post = (data: unknown) =>
      request.post(`${API_BASE}/todos`, {
        data,
        headers: { Authorization: `Bearer ${user.token}` },
      })
    const parent = (await (
      await post({
        title: '准备搬家',
        taskDate: null,
        tags: ['生活'],
        tag: '生活',
      })
    ).json()) as {
      data: { id: number }
    }
    await post({ title: '打包书籍', taskDate: null, parentId: parent.data.id })
    await post({
      title: '写季度总结',
      taskDate: null,
      tags: ['工作'],
      tag: '工作',
      isImportant: true,
      priority: 1,
    })
    await post({
      title: '读 https://example.org 的文章',
      taskDate: null,
      description: '周末看 https://example.org',
    })
    await post({ title: '买绿植', taskDate: null, noteColor: 'green' })
    await seedSession(page, user)
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
        localStorage.setItem('corvalesse-theme', key)
        localStorage.setItem('inbox_display_mode', 'sticky')
      },
      [theme] as const,
    )
    await page.goto('/inbox')
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme)
    await expect(page.getByTestId('inbox-note')).toHaveCount(4)
    await page.getByTestId('inbox-note').first().getByTestId('inbox-select').check()
    await page.screenshot({ path: `${SHOTS}/todos-inbox-notes-${label}.png` })
    await page.getByTestId('inbox-mode-list').click()
    await expect(page.getByTestId('inbox-row')).toHaveCount(5)
    await page.screenshot({ path: `${SHOTS}/todos-inbox-list-${label}.png` })
    await page.goto('/todo')
    await page.getByTestId('todo-new-menu').click()
    await page.getByRole('menuitem', { name: '批量添加' }).click()
    await page.getByTestId('batch-text').fill('1. 背英语单词\n2. 排版新期刊论文\n3. 背英语单词')
    await page.getByTestId('batch-preview').click()
    await expect(page.getByTestId('batch-item')).toHaveCount(3)
    await page.screenshot({ path: `${SHOTS}/todos-batch-${label}.png` })
  })
}
