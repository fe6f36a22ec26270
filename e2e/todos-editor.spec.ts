import type { APIRequestContext, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, test, type TestUser } from './fixtures'

interface TodoRow {
  id: number
  title: string
  status: string
  taskDate: string | null
  isRecurring?: boolean
  repeatDays?: number[]
  isImportant?: boolean
  priority?: number
  tags?: string[]
  estimatedTime?: number
  plannedStartTime?: string
  parentId?: number | null
  completedDates?: string[]
  actualTime?: number
}

async function api<T>(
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
  const body = (await response.json()) as { success: boolean; data: T }
  return { status: response.status(), body }
}

const dayList = async (request: APIRequestContext, user: TestUser, day: string) =>
  (await api<TodoRow[]>(request, user, 'get', `/todos?taskDate=${day}`)).body.data

const readTodo = async (request: APIRequestContext, user: TestUser, id: number) =>
  api<TodoRow>(request, user, 'get', `/todos/${id}`)

function shanghaiDay(offsetDays = 0): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai' }).format(
    new Date(Date.now() + offsetDays * 86_400_000),
  )
}

/** The Monday after today (a week ahead on a Monday), and the Tuesday and Wednesday after it. */
function nextWeek(): { monday: string; tuesday: string; wednesday: string } {
  const today = shanghaiDay()
  const weekday = new Date(`${today}T12:00:00Z`).getUTCDay()
  const ahead = weekday === 1 ? 7 : (8 - weekday) % 7 || 7
  return {
    monday: shanghaiDay(ahead),
    tuesday: shanghaiDay(ahead + 1),
    wednesday: shanghaiDay(ahead + 2),
  }
}

const drawer = (page: Page) => page.getByTestId('todo-drawer')
const panel = (page: Page) => page.getByTestId('task-detail')

test('a weekly todo made in the editor lands on its days, and the detail drawer changes, completes, stops, moves and deletes it', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(180_000)
  const { monday, tuesday, wednesday } = nextWeek()
  await page.goto(`/todo?date=${monday}`)
  await expect(page.getByTestId('todo-view')).toBeVisible()

  await page.getByTestId('todo-new').click()
  const modal = page.getByTestId('todo-modal')
  await expect(modal.getByTestId('todo-modal-title')).toBeFocused()
  await modal.getByTestId('todo-modal-title').fill('背单词')
  await expect(modal.getByTestId('todo-modal-date')).toHaveValue(monday)
  await modal.getByTestId('todo-modal-plan-time').check()
  await modal.getByTestId('todo-modal-start').fill(`${monday}T07:00`)
  await modal.getByTestId('todo-modal-start').blur()
  await modal.getByTestId('todo-modal-end').fill(`${monday}T07:45`)
  await modal.getByRole('button', { name: '预估时长' }).click()
  await modal.getByTestId('todo-modal-estimate').fill('1.5')

  // A new two-level tag from the picker: it and its parent go into the library.
  await modal.getByTestId('todo-modal-pick-tags').click()
  const picker = page.getByTestId('tag-picker')
  await picker.getByTestId('tag-picker-search').fill('学习/英语')
  await expect(picker).toContainText('可创建 二级标签：学习/英语（同时新建父级：学习）')
  await picker.getByTestId('tag-picker-create').click()
  await expect(picker).toContainText('已选择 1 个标签')
  await picker.getByTestId('tag-picker-done').click()
  await expect(picker).toBeHidden()
  await expect(modal.getByTestId('todo-modal-pick-tags')).toHaveText('已选 1 个标签')

  await modal.getByTestId('todo-modal-repeat').click()
  await modal.getByTestId('todo-modal-weekday-1').click()
  await modal.getByTestId('todo-modal-weekday-3').click()
  await expect(modal.getByTestId('todo-modal-repeat')).toHaveText('周一、三')
  await modal.getByTestId('todo-modal-section-subtasks').click()
  for (const title of ['复习旧词', '学新词']) {
    await modal.getByTestId('todo-modal-add-draft').click()
    await modal.getByTestId('todo-modal-draft').last().fill(title)
  }
  await modal.getByTestId('todo-modal-submit').click()
  await expect(modal).toBeHidden()

  const mondayRows = await dayList(request, user, monday)
  const series = mondayRows.find((todo) => todo.title === '背单词' && todo.parentId == null)!
  expect(series).toMatchObject({
    isRecurring: true,
    repeatDays: [1, 3],
    tags: ['学习/英语'],
    estimatedTime: 1.5,
  })
  expect(series.plannedStartTime).toContain('07:00')
  expect(
    mondayRows
      .filter((todo) => todo.parentId === series.id)
      .map((todo) => todo.title)
      .sort(),
  ).toEqual(['复习旧词', '学新词'].sort())
  expect((await dayList(request, user, wednesday)).some((todo) => todo.id === series.id)).toBe(true)
  expect((await dayList(request, user, tuesday)).some((todo) => todo.id === series.id)).toBe(false)
  const me = await api<{ user: { settings: { customTags: string[] } } }>(request, user, 'get', '/auth/me')
  expect(me.body.data.user.settings.customTags).toEqual(expect.arrayContaining(['学习', '学习/英语']))

  // The drawer: title and quadrant in place, then one occurrence completed.
  await page.getByTestId('todo-row').filter({ hasText: '背单词' }).first().click()
  await expect(panel(page)).toBeVisible()
  await panel(page).getByTestId('task-detail-title').fill('背单词 30 个')
  await panel(page).getByTestId('task-detail-title').press('Enter')
  await panel(page).getByTestId('task-detail-priority').click()
  await page.getByRole('option', { name: '重要紧急', exact: true }).click()
  await expect
    .poll(async () => (await readTodo(request, user, series.id)).body.data)
    .toMatchObject({
      title: '背单词 30 个',
      isImportant: true,
      priority: 1,
    })
  await panel(page).getByTestId('task-detail-toggle').click()
  await expect
    .poll(async () => (await dayList(request, user, monday)).find((todo) => todo.id === series.id)?.status)
    .toBe('completed')
  expect((await dayList(request, user, wednesday)).find((todo) => todo.id === series.id)?.status).toBe(
    'pending',
  )

  // Stopping the series keeps the completed Monday.
  await panel(page).getByTestId('task-detail-repeat').click()
  await panel(page).getByTestId('task-detail-stop').click()
  await page.getByTestId('todo-stop-confirm-yes').click()
  await expect.poll(async () => (await readTodo(request, user, series.id)).body.data.isRecurring).toBe(false)
  // The stopped day becomes the todo itself and keeps its completion.
  expect((await readTodo(request, user, series.id)).body.data).toMatchObject({
    status: 'completed',
    taskDate: monday,
  })
  await panel(page).getByRole('button', { name: '关闭' }).click()
  await expect(panel(page)).toBeHidden()

  // A plain todo of the day goes to the inbox and comes back to tomorrow.
  await page.getByTestId('todo-new').click()
  await modal.getByTestId('todo-modal-title').fill('交电费')
  await modal.getByTestId('todo-modal-title').press('Enter')
  await expect(modal).toBeHidden()
  const bill = (await dayList(request, user, monday)).find((todo) => todo.title === '交电费')!
  await page.getByTestId('todo-row').filter({ hasText: '交电费' }).click()
  await panel(page).getByTestId('task-detail-more').click()
  await page.getByRole('menuitem', { name: '放回收集箱' }).click()
  await expect(panel(page)).toBeHidden()
  await expect.poll(async () => (await readTodo(request, user, bill.id)).body.data.taskDate).toBeNull()
  await page.goto(`/todo?date=${monday}&highlight=${bill.id}`)
  await expect(drawer(page)).toBeVisible()
  await drawer(page).getByRole('button', { name: '明天', exact: true }).click()
  await expect(drawer(page)).toBeHidden()
  await expect
    .poll(async () => (await readTodo(request, user, bill.id)).body.data.taskDate)
    .toBe(shanghaiDay(1))

  // Deleting the stopped series asks for the explicit choice, then removes it with its subtasks.
  await page.goto(`/todo?date=${monday}&highlight=${series.id}`)
  await expect(panel(page)).toBeVisible()
  await panel(page).getByTestId('task-detail-more').click()
  await page.getByRole('menuitem', { name: '删除' }).click()
  const confirm = page.getByTestId('todo-delete-dialog')
  await expect(confirm).toContainText('确定要删除待办"背单词 30 个"吗？')
  await expect(confirm).toContainText('“删除全部”会删除整个重复任务及其历史')
  await confirm.getByTestId('todo-delete-confirm').click()
  await expect(confirm).toBeHidden()
  expect((await readTodo(request, user, series.id)).status).toBe(404)
  expect((await dayList(request, user, monday)).filter((todo) => todo.title !== '交电费')).toEqual([])

  // The new tag path is on the tag page.
  await page.goto('/tags')
  await expect(page.locator('[data-col="2"] [data-path="学习/英语"]')).toBeVisible({ timeout: 15_000 })
})

test('the linked-records dialog lists the records of a todo and the panel shows their time', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const today = shanghaiDay()
  const created = await api<TodoRow>(request, user, 'post', '/todos', {
    title: '写周报',
    taskDate: today,
  })
  const todoId = created.body.data.id
  const yesterday = shanghaiDay(-1)
  for (const [day, from, to] of [
    [yesterday, '09:00', '09:40'],
    [yesterday, '14:00', '15:05'],
  ]) {
    const saved = await api(request, user, 'post', '/records/batch', [
      {
        startTime: new Date(`${day}T${from}:00+08:00`).toISOString(),
        endTime: new Date(`${day}T${to}:00+08:00`).toISOString(),
        content: '写周报',
        tags: [],
        hierarchicalTags: [],
        images: [],
        rating: 0,
        todoId,
      },
    ])
    expect(saved.body.success).toBe(true)
  }
  await page.goto(`/todo?highlight=${todoId}`)
  await expect(panel(page)).toBeVisible()
  await expect(panel(page).getByTestId('task-detail-actual')).toHaveText('实际用时 105 分钟')
  await panel(page).getByTestId('task-detail-records').click()
  const dialog = page.getByTestId('todo-records')
  await expect(dialog.getByTestId('todo-records-row')).toHaveCount(2)
  await expect(dialog.getByTestId('todo-records-row').first()).toContainText('14:00 - 15:05')
  await expect(dialog.getByTestId('todo-records-total')).toHaveText('总计 2 条记录，累计时长 1小时45分钟')
  await dialog.getByRole('button', { name: '关闭' }).last().click()
  await expect(dialog).toBeHidden()
  await expect(panel(page)).toBeVisible()
})
