import type { APIRequestContext, Locator, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, test, type TestUser } from './fixtures'
import { addDays, pageDay, pageInstant } from './pageClock'

interface TodoRow {
  id: number
  title: string
  status: string
  taskDate: string | null
  tags?: string[]
  isImportant?: boolean
  priority?: number
  completedAt?: string | null
}

async function call<T>(
  request: APIRequestContext,
  user: TestUser,
  method: 'get' | 'post',
  path: string,
  data?: unknown,
) {
  const response = await request[method](`${API_BASE}${path}`, {
    data,
    headers: { Authorization: `Bearer ${user.token}` },
  })
  return ((await response.json()) as { data: T }).data
}

function shanghaiDay(offsetDays = 0): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai' }).format(
    new Date(Date.now() + offsetDays * 86_400_000),
  )
}

const rowTitles = (page: Page, status: string) =>
  page.locator(`.todo-group[data-status="${status}"] [data-testid="todo-row-title"]`).allInnerTexts()

/** Drags with the pointer in small steps, as the list's drag library expects. */
async function drag(page: Page, from: Locator, to: Locator, below = false) {
  const a = (await from.boundingBox())!
  const b = (await to.boundingBox())!
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2)
  await page.mouse.down()
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2 + 8, {
    steps: 4,
  })
  await page.mouse.move(b.x + b.width / 2, b.y + (below ? b.height - 4 : 4), {
    steps: 12,
  })
  await page.mouse.move(b.x + b.width / 2, b.y + (below ? b.height - 2 : 2), {
    steps: 4,
  })
  await page.mouse.up()
}

test('quick add with tags, a drag that a reload keeps, a quadrant drop, completion and its undo, and the overdue move', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(180_000)
  const yesterday = shanghaiDay(-1)
  const today = shanghaiDay()
  const late = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '昨天的报销',
    taskDate: yesterday,
  })

  await page.goto('/todo')
  await expect(page.getByTestId('todo-view')).toBeVisible()
  const quick = page.getByTestId('todo-quick-input')
  for (const line of ['写方案 #工作', '读论文 #学习', '晚跑 #健康']) {
    await quick.fill(line)
    await quick.press('Enter')
    await expect(page.getByTestId('todo-row').filter({ hasText: line.split(' ')[0] })).toHaveCount(1)
  }
  const todos = await call<TodoRow[]>(request, user, 'get', `/todos?taskDate=${today}`)
  expect(todos.map((todo) => [todo.title, todo.tags])).toEqual(
    expect.arrayContaining([
      ['写方案', ['工作']],
      ['读论文', ['学习']],
      ['晚跑', ['健康']],
    ]),
  )

  // Drag the last row above the first by its handle; the order survives a reload.
  const before = await rowTitles(page, 'pending')
  const handles = page.locator('.todo-group[data-status="pending"] .todo-row__handle')
  await drag(page, handles.last(), page.locator('.todo-group[data-status="pending"] .todo-row').first())
  const expected = [before[before.length - 1], ...before.slice(0, -1)]
  await expect.poll(() => rowTitles(page, 'pending')).toEqual(expected)
  await expect(page.getByTestId('todo-sort')).toHaveValue('manual')
  await page.reload()
  await expect.poll(() => rowTitles(page, 'pending')).toEqual(expected)

  // The quadrant board: drop 写方案 into "important and urgent".
  await page.getByTestId('todo-mode-quadrant').click()
  const card = page.getByTestId('todo-quadrant-card').filter({ hasText: '写方案' })
  await drag(page, card, page.locator('[data-quadrant="urgent-important"] .quadrant__cards'))
  const plan = todos.find((todo) => todo.title === '写方案')!
  await expect
    .poll(async () => (await call<TodoRow>(request, user, 'get', `/todos/${plan.id}`)).isImportant)
    .toBe(true)
  expect((await call<TodoRow>(request, user, 'get', `/todos/${plan.id}`)).priority).toBe(1)
  await expect(page.locator('[data-quadrant="urgent-important"]')).toContainText('写方案')

  // Complete one in the list, find it among the completed, undo it.
  await page.getByTestId('todo-mode-list').click()
  await page.getByTestId('todo-row').filter({ hasText: '读论文' }).getByRole('checkbox').check()
  await expect.poll(() => rowTitles(page, 'completed')).toEqual(['读论文'])
  // The list's own check box completes quietly.
  await expect(page.locator('.vm-celebration')).toHaveCount(0)
  await page.getByTestId('todo-tab-review').click()
  const done = page.getByTestId('completed-item').filter({ hasText: '读论文' })
  await expect(done).toBeVisible()
  await done.getByTestId('completed-undo').click()
  await expect(done).toBeHidden()
  const paper = todos.find((todo) => todo.title === '读论文')!
  expect(await call<TodoRow>(request, user, 'get', `/todos/${paper.id}`)).toMatchObject({
    status: 'pending',
    completedAt: null,
  })

  // Yesterday's open todo comes to today from the overdue reminder.
  await page.getByTestId('todo-tab-today').click()
  const reminder = page.getByTestId('todo-overdue')
  await expect(reminder).toContainText('还有 1 组过期待办未完成')
  await reminder.getByTestId('todo-overdue-all').click()
  await expect(page.getByText('已将 1 组（共 1 项）未完成待办移到今天')).toBeVisible()
  await expect(reminder).toBeHidden()
  expect((await call<TodoRow>(request, user, 'get', `/todos/${late.id}`)).taskDate).toBe(today)
  await expect(page.getByTestId('todo-row').filter({ hasText: '昨天的报销' })).toBeVisible()
})

test('an old todo completed at a chosen past time keeps that time', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const day = shanghaiDay(-5)
  const old = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '寄快递',
    taskDate: day,
  })
  await page.goto('/todo-history')
  const item = page.getByTestId('history-item').filter({ hasText: '寄快递' })
  await expect(item).toBeVisible()
  await item.getByTestId('history-backfill').click()
  const dialog = page.getByTestId('history-backfill-dialog')
  await dialog.getByTestId('history-backfill-time').fill(`${day}T18:30`)
  await dialog.getByTestId('history-backfill-save').click()
  await expect(dialog).toBeHidden()
  await expect
    .poll(async () => (await call<TodoRow>(request, user, 'get', `/todos/${old.id}`)).status)
    .toBe('completed')
  const stored = await call<TodoRow>(request, user, 'get', `/todos/${old.id}`)
  expect(new Date(stored.completedAt!).toISOString()).toBe(new Date(`${day}T18:30:00+08:00`).toISOString())
  await expect(item.getByTestId('history-completed-at')).toContainText(`${day.slice(5)} 18:30`)
})

test('the completion time may be a minute ahead, and a later one is answered in the dialog', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  // The page's clock stands at 15:00:00 yesterday; the todo is from three days before.
  const now = pageDay(-1)
  await page.clock.setFixedTime(new Date(pageInstant(now, '15:00')))
  const old = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '交水费',
    taskDate: addDays(now, -3),
  })
  await page.goto('/todo-history')
  const [, month, date] = addDays(now, -3).split('-').map(Number)
  await expect(page.getByTestId('history-day-heading')).toContainText(`${month}月${date}日 · 3天前`)
  const item = page.getByTestId('history-item').filter({ hasText: '交水费' })
  await item.getByTestId('history-backfill').click()
  const dialog = page.getByTestId('history-backfill-dialog')
  const field = dialog.getByTestId('history-backfill-time')
  await field.fill(`${now}T15:02`)
  await dialog.getByTestId('history-backfill-save').click()
  await expect(dialog.getByRole('alert')).toHaveText('完成时间不能晚于当前时间')
  await field.fill(`${now}T15:01`)
  await dialog.getByTestId('history-backfill-save').click()
  await expect(dialog).toBeHidden()
  const stored = await call<TodoRow>(request, user, 'get', `/todos/${old.id}`)
  expect(stored.status).toBe('completed')
  expect(new Date(stored.completedAt!).toISOString()).toBe(pageInstant(now, '15:01'))
})

test('quick add reads its day and time words and keeps typed tags, the inbox count follows, and the panel moves a todo and opens a parent', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const today = shanghaiDay()
  const tomorrow = shanghaiDay(1)
  const parent = await call<TodoRow>(request, user, 'post', '/todos', { title: '搬家', taskDate: today })
  await call<TodoRow>(request, user, 'post', '/todos', {
    title: '打包书',
    taskDate: today,
    parentId: parent.id,
    tags: ['生活/家务'],
    tag: '生活/家务',
    isImportant: true,
    priority: 1,
    plannedStartTime: `${today}T10:00`,
    plannedEndTime: `${today}T11:00`,
  })
  await page.goto('/todo')
  // A subtask's row carries its time, its tags and its priority dot, as a top-level row does.
  const subtask = page.getByTestId('todo-row').filter({ has: page.getByTestId('todo-subtask-title') })
  await expect(subtask).toContainText('10:00 – 11:00')
  await expect(subtask.locator('.todo-chip')).toHaveText('生活 / 家务')
  await expect(subtask.getByTestId('todo-subtask-dot')).toBeVisible()
  const quick = page.getByTestId('todo-quick-input')
  await quick.fill('明天下午3点 写方案 #复盘会')
  await quick.press('Enter')
  await expect
    .poll(async () => (await call<TodoRow[]>(request, user, 'get', `/todos?taskDate=${tomorrow}`)).length)
    .toBe(1)
  const [planned] = await call<(TodoRow & { plannedStartTime: string })[]>(
    request,
    user,
    'get',
    `/todos?taskDate=${tomorrow}`,
  )
  expect(planned).toMatchObject({ title: '写方案', tags: ['复盘会'] })
  const start = planned.plannedStartTime
  expect(new Date(/[Zz]|[+-]\d{2}:?\d{2}$/.test(start) ? start : `${start}+08:00`).toISOString()).toBe(
    new Date(`${tomorrow}T15:00:00+08:00`).toISOString(),
  )
  const me = await call<{ user: { settings: { customTags: string[] } } }>(request, user, 'get', '/auth/me')
  expect(me.user.settings.customTags).toContain('复盘会')

  // Added to the inbox from quick add: the tab's count follows at once.
  const inboxTab = page.getByTestId('todo-tab-inbox')
  await expect(inboxTab).not.toContainText(/\d/)
  await page.getByTestId('todo-quick-add').getByRole('button', { name: '收集箱' }).click()
  await quick.fill('想买的书')
  await quick.press('Enter')
  await expect(inboxTab).toContainText('1')

  // The panel of a subtask offers the quick moves and the parent's editor.
  await page.getByTestId('todo-subtask-title').filter({ hasText: '打包书' }).click()
  await page.getByTestId('task-detail-more').click()
  await page.getByTestId('task-detail-view-parent').click()
  await expect(page.getByTestId('todo-modal-title')).toHaveValue('搬家')
  await page.getByTestId('todo-modal').getByRole('button', { name: '取消' }).click()
  await page.getByTestId('todo-row-title').filter({ hasText: '搬家' }).click()
  await page.getByTestId('task-detail-day').click()
  await expect(page.getByRole('button', { name: '移到今天' })).toBeDisabled()
  await page.getByRole('button', { name: '移到明天' }).click()
  await expect
    .poll(async () => (await call<TodoRow>(request, user, 'get', `/todos/${parent.id}`)).taskDate)
    .toBe(tomorrow)
})

test('the completed view draws its tag shares as a ring and names today in the month-day form', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  for (const [title, tag] of [
    ['周报', '工作'],
    ['背单词', '学习'],
    ['复盘', '工作'],
  ])
    await call(request, user, 'post', '/todos', {
      title,
      tags: [tag],
      tag,
      status: 'completed',
      taskDate: shanghaiDay(),
    })
  await page.goto('/completed-tasks')
  const ring = page.getByTestId('completed-tag-ring')
  await expect(ring.locator('svg path')).toHaveCount(2)
  // 工作 takes two thirds from twelve o'clock on: three o'clock, midway through the ring, is inside it.
  const box = (await ring.boundingBox())!
  await page.mouse.move(
    box.x + box.width / 2 + 0.28 * Math.min(box.width, box.height),
    box.y + box.height / 2,
  )
  await expect(page.getByText('工作: 2个 (67%)')).toBeVisible()
  const [, month, date] = shanghaiDay().split('-').map(Number)
  await expect(page.locator('.completed__group h3').first()).toContainText(`今天 · ${month}月${date}日`)
})

test('a row moved by keyboard, an overdue todo postponed from its menu, and the slots of a todo: labels, a new slot with its overlap note, one end edited, a slot deleted', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(90_000)
  const today = shanghaiDay()
  const ledger = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '对账',
    taskDate: today,
    plannedStartTime: `${today}T10:00`,
    plannedEndTime: `${today}T11:00`,
  })
  const meeting = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '开会',
    taskDate: today,
  })
  await call(request, user, 'post', `/todos/${meeting.id}/schedule-blocks`, {
    taskDate: today,
    startTime: new Date(`${today}T10:30:00+08:00`).toISOString(),
    endTime: new Date(`${today}T11:30:00+08:00`).toISOString(),
  })
  const blocksOf = async (todoId: number) =>
    (
      await call<{ id: number; todoId: number; startTime: string }[]>(
        request,
        user,
        'get',
        '/todos/schedule-blocks',
      )
    ).filter((block) => block.todoId === todoId)

  const late = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '昨天的快递',
    taskDate: shanghaiDay(-1),
  })

  await page.goto('/todo')
  // Arrow Up on the second row's handle moves it first and keeps the order in the service.
  await expect.poll(() => rowTitles(page, 'pending')).toHaveLength(2)
  const [first, second] = await rowTitles(page, 'pending')
  await page.locator('.todo-group[data-status="pending"] .todo-row__handle').nth(1).press('ArrowUp')
  await expect.poll(() => rowTitles(page, 'pending')).toEqual([second, first])
  await expect(page.locator(':focus')).toHaveClass(/todo-row__handle/)
  await expect(page.getByTestId('todo-sort')).toHaveValue('manual')
  await page.getByTestId('todo-list-numbers').check()
  await expect(page.locator('.todo-group[data-status="pending"] .todo-row__number')).toHaveText(['1', '2'])

  // The overdue todo goes to tomorrow through its postpone menu.
  const reminder = page.getByTestId('todo-overdue')
  await reminder.getByRole('button', { name: '查看处理' }).click()
  await reminder.getByTestId('todo-overdue-postpone').click()
  await page.getByTestId('todo-postpone-menu').getByRole('menuitem', { name: '移到明天' }).click()
  await expect(reminder).toBeHidden()
  expect((await call<TodoRow>(request, user, 'get', `/todos/${late.id}`)).taskDate).toBe(shanghaiDay(1))

  const meetingRow = page.getByTestId('todo-row').filter({ hasText: '开会' })
  await expect(meetingRow.locator('.todo-row__slot')).toHaveText(['10:30 – 11:30'])

  const ledgerRow = page.getByTestId('todo-row').filter({ hasText: '对账' })
  await ledgerRow.getByTestId('todo-row-title').click()
  const detail = page.getByTestId('task-detail')
  await detail.getByTestId('task-detail-day').click()
  // The today panel's date popover has its pages: the slots are on "时间安排".
  await page.getByRole('tab', { name: '时间安排' }).click()
  const editor = page.getByTestId('todo-slot-editor')
  await expect(editor.getByTestId('todo-slot-row')).toHaveText([`主要时间段${today} 10:00 – 11:00编辑删除`])

  // A new slot over both others: the note counts two, and it saves anyway.
  await editor.getByTestId('todo-slot-add').click()
  const form = editor.getByTestId('todo-slot-form')
  await expect(form.getByTestId('todo-slot-start')).toHaveValue(`${today}T09:00`)
  await form.getByTestId('todo-slot-start').fill(`${today}T10:15`)
  await form.getByTestId('todo-slot-end').fill(`${today}T10:45`)
  await expect(form.getByTestId('todo-slot-overlap')).toHaveText('与 2 个时间段重叠，仍可保存。')
  await form.getByTestId('todo-slot-save').click()
  await expect(editor.getByTestId('todo-slot-row')).toHaveCount(2)
  expect(await blocksOf(ledger.id)).toHaveLength(1)
  await expect(ledgerRow.locator('.todo-row__slot')).toHaveText(['10:00 – 11:00', '10:15 – 10:45'])

  // Only the start of the main slot changes: the stored end stays.
  await editor.getByTestId('todo-slot-row').first().getByRole('button', { name: '编辑' }).click()
  await form.getByTestId('todo-slot-start').fill(`${today}T09:30`)
  await form.getByTestId('todo-slot-save').click()
  await expect(editor.getByTestId('todo-slot-row').first()).toContainText(`${today} 09:30 – 11:00`)
  const stored = await call<{
    plannedStartTime: string
    plannedEndTime: string
  }>(request, user, 'get', `/todos/${ledger.id}`)
  expect(new Date(stored.plannedStartTime).toISOString()).toBe(
    new Date(`${today}T09:30:00+08:00`).toISOString(),
  )
  expect(new Date(stored.plannedEndTime).toISOString()).toBe(
    new Date(`${today}T11:00:00+08:00`).toISOString(),
  )

  // The extra slot goes after its confirmation.
  await editor.getByTestId('todo-slot-row').nth(1).getByRole('button', { name: '删除' }).click()
  await expect(editor).toContainText('删除附加时间段 1？')
  await editor.getByTestId('todo-slot-delete-confirm').click()
  await expect(editor.getByTestId('todo-slot-row')).toHaveCount(1)
  expect(await blocksOf(ledger.id)).toHaveLength(0)

  // A parent with subtasks, a description with links: subtasks move within their parent by key.
  await page.getByTestId('todo-sort').selectOption('priority')
  const parent = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '搬家',
    taskDate: today,
    description: '清单 https://example.com/list。别点 javascript:alert(1)',
  })
  for (const title of ['打包', '叫车'])
    await call(request, user, 'post', '/todos', {
      title,
      taskDate: today,
      parentId: parent.id,
    })
  await page.reload()
  const subtaskTitles = () =>
    page.locator(`[data-todo-id="${parent.id}"] [data-testid="todo-subtask-title"]`).allInnerTexts()
  await expect.poll(subtaskTitles).toEqual(['打包', '叫车'])
  await page.locator(`[data-todo-id="${parent.id}"] .is-child .todo-row__handle`).first().press('ArrowDown')
  await expect.poll(subtaskTitles).toEqual(['叫车', '打包'])
  await expect(page.locator(':focus')).toHaveClass(/todo-row__handle/)
  await page.reload()
  await expect.poll(subtaskTitles).toEqual(['叫车', '打包'])
  await expect(page.getByTestId('todo-sort')).toHaveValue('priority')

  // The board card: its link only for the web address, its subtasks folded, one of them selected.
  await page.getByTestId('todo-mode-kanban').click()
  const card = page.getByTestId('todo-card').filter({ hasText: '搬家' })
  await expect(card.locator('a')).toHaveCount(1)
  await expect(card.locator('a')).toHaveAttribute('href', 'https://example.com/list')
  await expect(card).toContainText('javascript:alert(1)')
  await card.getByTestId('todo-card-subtasks').click()
  await expect(card.getByTestId('todo-card-subtask')).toHaveText(['叫车未开始', '打包未开始'])
  await card.getByTestId('todo-card-subtask').first().click()
  await expect(page.getByTestId('task-detail-title')).toHaveValue('叫车')

  // Marking it done celebrates, except for users who asked for less motion.
  await card.getByTestId('todo-card-done').click()
  await expect(page.locator('.vm-celebration').first()).toBeAttached()
  const done = page.locator('.board__column[data-status="completed"] [data-testid="todo-card"]')
  await expect(done.filter({ hasText: '搬家' })).toBeVisible()
  await expect(done.filter({ hasText: '搬家' }).getByTestId('todo-card-delete')).toBeVisible()
  await expect(page.locator('.vm-celebration')).toHaveCount(0)
  await page.emulateMedia({ reducedMotion: 'reduce' })
  await page.getByTestId('todo-card').filter({ hasText: '开会' }).getByTestId('todo-card-done').click()
  await expect(done.filter({ hasText: '开会' })).toBeVisible()
  await expect(page.locator('.vm-celebration')).toHaveCount(0)

  // A card dropped on another column moves there, and the service keeps its new status.
  await drag(
    page,
    page.getByTestId('todo-card').filter({ hasText: '对账' }),
    page.locator('.board__column[data-status="in-progress"] .board__cards'),
  )
  await expect(
    page
      .locator('.board__column[data-status="in-progress"] [data-testid="todo-card"]')
      .filter({ hasText: '对账' }),
  ).toBeVisible()
  await expect
    .poll(async () => (await call<TodoRow>(request, user, 'get', `/todos/${ledger.id}`)).status)
    .toBe('in-progress')

  // A double click on a column's blank space opens the editor for the viewed day.
  const column = page.locator('.board__column[data-status="pending"]')
  const box = (await column.boundingBox())!
  await page.mouse.dblclick(box.x + box.width / 2, box.y + box.height - 14)
  await expect(
    page.getByTestId('todo-modal').getByRole('button', { name: '今天', pressed: true }),
  ).toBeVisible()
})

test('a long day draws only the rows near the screen, and a todo the address names far down is scrolled into view, drawn and flashed', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  // A day three days ahead is not today at any hour, so no overdue reminder or focus card moves rows.
  const day = shanghaiDay(3)
  const titles = Array.from({ length: 80 }, (_, i) => `长列表 ${String(i + 1).padStart(2, '0')}`)
  const made: TodoRow[] = []
  for (let i = 0; i < titles.length; i += 20) {
    const chunk = titles.slice(i, i + 20)
    made.push(
      ...(await Promise.all(
        chunk.map((title, j) => call<TodoRow>(request, user, 'post', '/todos', { title, taskDate: day, sortOrder: i + j })),
      )),
    )
  }
  const last = made.find((todo) => todo.title === titles[79])!
  // Whether the browser draws a row's contents now (false while it is skipped off screen).
  const drawn = (row: Locator) =>
    row.getByTestId('todo-row-title').evaluate((title) => title.checkVisibility({ contentVisibilityAuto: true }))

  await page.goto(`/todo?date=${day}`)
  const rows = page.getByTestId('todo-row')
  await expect(rows).toHaveCount(80)
  await expect.poll(() => drawn(rows.first())).toBe(true)
  await expect.poll(() => drawn(rows.last())).toBe(false)
  // Every row stays in the document, in order, for the keyboard and the page's find (the text of
  // a row not drawn yet is there, though the rendered text is empty until it is drawn).
  expect(await page.getByTestId('todo-row-title').allTextContents()).toEqual(titles)

  await page.goto(`/todo?date=${day}&highlight=${last.id}`)
  const target = page.locator(`[data-row-id="${last.id}"]`)
  await expect(target).toBeInViewport()
  await expect(target).toHaveClass(/is-flashing/)
  await expect.poll(() => drawn(target)).toBe(true)
})
