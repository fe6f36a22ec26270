import type { APIRequestContext, Locator, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, test, type TestUser } from './fixtures'

interface TodoRow {
  id: number
  title: string
  taskDate: string | null
  plannedStartTime?: string | null
  plannedEndTime?: string | null
  weekDays?: number[]
  color?: string | null
}

interface BlockRow {
  id: number
  todoId: number
  startTime: string
  endTime: string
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
  expect(response.ok(), `${method} ${path} answered ${response.status()}`).toBe(true)
  return ((await response.json()) as { data: T }).data
}

function shanghaiDay(offsetDays = 0): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai' }).format(
    new Date(Date.now() + offsetDays * 86_400_000),
  )
}

function addDays(day: string, days: number): string {
  const date = new Date(`${day}T00:00:00Z`)
  date.setUTCDate(date.getUTCDate() + days)
  return date.toISOString().slice(0, 10)
}

/** Monday … Sunday of the week holding today in Shanghai. */
function thisWeek(): string[] {
  const today = shanghaiDay()
  const weekday = (new Date(`${today}T00:00:00Z`).getUTCDay() + 6) % 7
  return Array.from({ length: 7 }, (_, i) => addDays(today, i - weekday))
}

/** A Shanghai wall clock as the instant the service keeps for a schedule block. */
const instant = (day: string, clock: string) => new Date(`${day}T${clock}:00+08:00`).toISOString()

/** Drags with the pointer in small steps, as the list's drag library expects. */
async function dragCard(page: Page, from: Locator, to: Locator) {
  const a = (await from.boundingBox())!
  const b = (await to.boundingBox())!
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2)
  await page.mouse.down()
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2 + 8, {
    steps: 4,
  })
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 12 })
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2 + 2, {
    steps: 4,
  })
  await page.mouse.up()
}

async function openPlan(page: Page, view: 'week' | 'calendar' | 'schedule') {
  await page.getByTestId('todo-tab-plan').click()
  await page.getByTestId(`todo-plan-${view}`).click()
}

test('the week board moves todos by drag, plans one over three days, and the month shows the fourth todo behind its count', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(90_000)
  const [monday, tuesday, , thursday, friday] = thisWeek()
  const today = shanghaiDay()
  const moved = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '周二的方案',
    taskDate: tuesday,
  })
  const inbox = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '收集箱的灵感',
    taskDate: null,
  })
  const planned = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '三天的冲刺',
    taskDate: monday,
  })
  // A day of this month away from this week's days, holding four todos.
  const busyDay = `${today.slice(0, 8)}${Number(today.slice(8)) <= 14 ? '28' : '03'}`
  for (const title of ['一号', '二号', '三号', '四号'])
    await call(request, user, 'post', '/todos', { title, taskDate: busyDay })

  await page.goto('/todo')
  await openPlan(page, 'week')
  const card = (title: string) => page.getByTestId('week-card').filter({ hasText: title })
  await expect(card('周二的方案')).toBeVisible()

  await dragCard(page, card('周二的方案'), page.getByTestId(`week-body-${thursday}`))
  await expect(page.getByTestId(`week-body-${thursday}`).getByText('周二的方案')).toBeVisible()
  await expect
    .poll(async () => (await call<TodoRow>(request, user, 'get', `/todos/${moved.id}`)).taskDate)
    .toBe(thursday)

  const trayCard = page.getByTestId('week-tray-card').filter({ hasText: '收集箱的灵感' })
  await dragCard(page, trayCard, page.getByTestId(`week-body-${friday}`))
  await expect(page.getByTestId(`week-body-${friday}`).getByText('收集箱的灵感')).toBeVisible()
  await expect(page.getByTestId('week-tray-card')).toHaveCount(0)
  expect((await call<TodoRow>(request, user, 'get', `/todos/${inbox.id}`)).taskDate).toBe(friday)

  // Plan Tuesday to Thursday by dragging over the day boxes, in green.
  await card('三天的冲刺').getByTestId('week-card-more').click()
  await page.getByTestId('week-plan-days').click()
  const dialog = page.getByTestId('plan-days-dialog')
  const tue = (await dialog.getByTestId('plan-day-1').boundingBox())!
  const thu = (await dialog.getByTestId('plan-day-3').boundingBox())!
  await page.mouse.move(tue.x + tue.width / 2, tue.y + tue.height / 2)
  await page.mouse.down()
  await page.mouse.move(thu.x + thu.width / 2, thu.y + thu.height / 2, {
    steps: 8,
  })
  await page.mouse.up()
  await expect(dialog.locator('[aria-pressed="true"]')).toHaveCount(3)
  await dialog.getByTestId('plan-colour-10b981').click()
  await dialog.getByTestId('plan-days-save').click()
  await expect(dialog).toBeHidden()
  const plan = await call<TodoRow>(request, user, 'get', `/todos/${planned.id}`)
  expect(plan).toMatchObject({
    taskDate: tuesday,
    weekDays: [1, 2, 3],
    color: '#10b981',
  })
  expect(plan.plannedStartTime).toMatch(new RegExp(`^${tuesday}T07:00`))
  expect(plan.plannedEndTime).toMatch(new RegExp(`^${thursday}T21:00`))
  await expect(card('三天的冲刺')).toHaveCount(3)

  await page.reload()
  await openPlan(page, 'week')
  await expect(page.getByTestId(`week-body-${thursday}`).getByText('周二的方案')).toBeVisible()
  await expect(page.getByTestId(`week-body-${friday}`).getByText('收集箱的灵感')).toBeVisible()
  await expect(card('三天的冲刺')).toHaveCount(3)

  await page.getByTestId('todo-plan-calendar').click()
  const cell = page.getByTestId(`calendar-day-${busyDay}`)
  await expect(cell.getByTestId('calendar-todo')).toHaveText(['一号', '二号', '三号'])
  await expect(cell.getByTestId('calendar-more')).toHaveText('还有 1 项')
  await expect(cell.getByText('四号')).toHaveCount(0)
})

test('the schedule gives a todo a slot, moves and stretches it by pointer and keyboard, and deletes an extra block', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(90_000)
  const today = shanghaiDay()
  const week = thisWeek()
  const otherDay = today === week[6] ? week[5] : addDays(today, 1)
  const todo = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '写季度报告',
    taskDate: today,
  })
  const extra = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '回复邮件',
    taskDate: today,
  })
  await call(request, user, 'post', `/todos/${extra.id}/schedule-blocks`, {
    taskDate: today,
    startTime: instant(today, '11:00'),
    endTime: instant(today, '12:00'),
  })
  const blocksOf = async (id: number) =>
    (await call<BlockRow[]>(request, user, 'get', '/todos/schedule-blocks'))
      .filter((block) => block.todoId === id)
      .map((block) => [block.startTime, block.endTime])

  await page.goto('/todo')
  await openPlan(page, 'schedule')
  await page.getByTestId('schedule-mode-week').click()
  const scroller = page.getByTestId('schedule-scroll')
  const column = (day: string) => page.getByTestId(`schedule-column-${day}`)
  await expect(column(otherDay)).toBeVisible()
  await expect(page.getByTestId('schedule-slot').filter({ hasText: '回复邮件' })).toBeVisible()
  // Each point is taken with the grid scrolled to a known place (08:00 at the top unless given;
  // a reload scrolls to now); one pixel is one minute.
  const at = async (day: string, minute: number, top = 480) => {
    await scroller.evaluate((element, scrollTop) => (element.scrollTop = scrollTop), top)
    const box = (await column(day).boundingBox())!
    return { x: box.x + box.width / 2, y: box.y + minute }
  }

  // Select 09:00–10:30 and give it to the todo.
  let point = await at(today, 541)
  await page.mouse.move(point.x, point.y)
  await page.mouse.down()
  point = await at(today, 620)
  await page.mouse.move(point.x, point.y, { steps: 6 })
  await expect(page.getByTestId('schedule-preview')).toHaveText('09:00–10:30')
  await page.mouse.up()
  const dialog = page.getByTestId('schedule-slot-dialog')
  await dialog.getByTestId('slot-todo').selectOption({ label: '写季度报告' })
  await dialog.getByTestId('slot-save').click()
  await expect(dialog).toBeHidden()
  await expect.poll(() => blocksOf(todo.id)).toEqual([[instant(today, '09:00'), instant(today, '10:30')]])
  const slot = page.getByTestId('schedule-slot').filter({ hasText: '写季度报告' })
  await expect(slot).toContainText('09:00–10:30')

  // Move it to 14:00 on another day.
  point = await at(today, 550)
  await page.mouse.move(point.x, point.y)
  await page.mouse.down()
  point = await at(otherDay, 850)
  await page.mouse.move(point.x, point.y, { steps: 10 })
  await page.mouse.up()
  await expect(column(otherDay).getByTestId('schedule-slot')).toContainText('14:00–15:30')
  await expect
    .poll(() => blocksOf(todo.id))
    .toEqual([[instant(otherDay, '14:00'), instant(otherDay, '15:30')]])

  // Stretch its lower edge to 16:00.
  point = await at(otherDay, 927, 720)
  await page.mouse.move(point.x, point.y)
  await page.mouse.down()
  point = await at(otherDay, 950, 720)
  await page.mouse.move(point.x, point.y, { steps: 6 })
  await page.mouse.up()
  await expect(slot).toContainText('14:00–16:00')
  await expect
    .poll(() => blocksOf(todo.id))
    .toEqual([[instant(otherDay, '14:00'), instant(otherDay, '16:00')]])

  // A pointer drag and a keyboard move cancelled with Escape change nothing.
  point = await at(otherDay, 860, 720)
  await page.mouse.move(point.x, point.y)
  await page.mouse.down()
  point = await at(otherDay, 700, 720)
  await page.mouse.move(point.x, point.y, { steps: 6 })
  await expect(page.getByTestId('schedule-preview')).toBeVisible()
  await page.keyboard.press('Escape')
  await page.mouse.up()
  await expect(page.getByTestId('schedule-preview')).toHaveCount(0)
  await expect(dialog).toBeHidden()
  await slot.focus()
  await page.keyboard.press('ArrowUp')
  await expect(page.getByTestId('schedule-preview')).toHaveText('13:45–15:45')
  await page.keyboard.press('Escape')
  await expect(page.getByTestId('schedule-preview')).toHaveCount(0)
  await expect(slot).toContainText('14:00–16:00')
  expect(await blocksOf(todo.id)).toEqual([[instant(otherDay, '14:00'), instant(otherDay, '16:00')]])

  // The keyboard moves it half an hour earlier.
  await slot.focus()
  await page.keyboard.press('ArrowUp')
  await page.keyboard.press('ArrowUp')
  await page.keyboard.press('Enter')
  await expect(slot).toContainText('13:30–15:30')
  await expect
    .poll(() => blocksOf(todo.id))
    .toEqual([[instant(otherDay, '13:30'), instant(otherDay, '15:30')]])

  // Open the extra block and delete it.
  await page.getByTestId('schedule-slot').filter({ hasText: '回复邮件' }).click()
  await expect(dialog).toBeVisible()
  await dialog.getByTestId('slot-delete').click()
  await dialog.getByTestId('slot-delete').click()
  await expect(dialog).toBeHidden()
  await expect(page.getByTestId('schedule-notice')).toContainText('已删除这一时间段')
  await expect.poll(() => blocksOf(extra.id)).toEqual([])

  await page.reload()
  await openPlan(page, 'schedule')
  await page.getByTestId('schedule-mode-week').click()
  await expect(column(otherDay).getByTestId('schedule-slot')).toContainText('13:30–15:30')
  await expect(page.getByTestId('schedule-slot').filter({ hasText: '回复邮件' })).toHaveCount(0)
})

test('long titles stay inside their week cards, a timed series shows in later weeks, and a month cell tells a subtask from its parent', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const week = thisWeek()
  const long = `${'季度复盘材料整理'.repeat(8)} ${'x'.repeat(90)}`
  await call<TodoRow>(request, user, 'post', '/todos', { title: long, taskDate: week[2] })
  await page.goto('/week')
  const card = page.getByTestId('week-card').filter({ hasText: '季度复盘' })
  await expect(card).toBeVisible()
  // The card keeps to its column and to a few lines; its hover title holds the whole title.
  const column = page.locator('[data-testid="week-card"]').first().locator('xpath=..')
  const [cardBox, columnBox] = [(await card.boundingBox())!, (await column.boundingBox())!]
  expect(cardBox.x).toBeGreaterThanOrEqual(columnBox.x - 1)
  expect(cardBox.x + cardBox.width).toBeLessThanOrEqual(columnBox.x + columnBox.width + 1)
  expect(cardBox.height).toBeLessThan(120)
  await expect(card.locator('.wb__card-title')).toHaveAttribute('title', long)

  // Mondays, Wednesdays and Fridays at 07:00 from this Monday: next week has its three mornings.
  await call<TodoRow>(request, user, 'post', '/todos', {
    title: '晨跑',
    taskDate: week[0],
    isRecurring: true,
    repeatDays: [1, 3, 5],
    plannedStartTime: `${week[0]}T07:00`,
    plannedEndTime: `${week[0]}T07:30`,
  })
  await page.reload()
  await expect(page.getByTestId('week-card').filter({ hasText: '晨跑' })).toHaveCount(3)
  await page.getByRole('button', { name: '下一周' }).click()
  await expect(page.getByTestId('week-range')).toContainText(`${Number(addDays(week[0], 7).slice(8))}日`)
  const mornings = page.getByTestId('week-card').filter({ hasText: '晨跑' })
  await expect(mornings).toHaveCount(3)
  for (const index of [0, 1, 2]) await expect(mornings.nth(index)).toContainText('07:00–07:30')

  // A month cell names a subtask by its own title, the parent's set apart. Its day is one of this
  // month's days without the morning series (a Tuesday), so the cell has room for both whatever
  // the date today.
  const today = shanghaiDay()
  const firstOfMonth = `${today.slice(0, 8)}01`
  const firstWeekday = (new Date(`${firstOfMonth}T00:00:00Z`).getUTCDay() + 6) % 7
  const quietDay = addDays(firstOfMonth, (1 - firstWeekday + 7) % 7)
  const parent = await call<TodoRow>(request, user, 'post', '/todos', {
    title: '装修新房子的全部事项',
    taskDate: quietDay,
  })
  await call<TodoRow>(request, user, 'post', '/todos', {
    title: '买瓷砖',
    taskDate: quietDay,
    parentId: parent.id,
  })
  await page.goto('/todo-calendar')
  const cell = page.getByTestId('calendar-todo').filter({ hasText: '装修新房子' })
  await expect(cell).toHaveCount(2)
  await expect(cell.getByTestId('calendar-subtask')).toHaveText('买瓷砖')
})

test('a crowded schedule day shows a few slots side by side and groups the rest into "+N"', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const day = shanghaiDay()
  for (let i = 1; i <= 12; i += 1)
    await call<TodoRow>(request, user, 'post', '/todos', {
      title: `站会 ${i}`,
      taskDate: day,
      plannedStartTime: `${day}T09:00`,
      plannedEndTime: `${day}T09:30`,
    })
  await page.goto('/todo')
  await openPlan(page, 'schedule')
  const column = page.getByTestId(`schedule-column-${day}`)
  await expect(column.getByTestId('schedule-slot')).toHaveCount(5)
  const more = column.getByTestId('schedule-overflow')
  await expect(more).toHaveText('+7')
  await more.click()
  const list = page.getByTestId('schedule-overflow-list')
  await expect(list.getByRole('button')).toHaveCount(7)
  // Every slot is still reachable: one of the grouped opens its todo like a slot does.
  await list.getByRole('button').first().click()
  await expect(list).toBeHidden()
  await expect(page.getByRole('dialog')).toBeVisible()
})
