import type { APIRequestContext } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, registerUser, seedSession, test, type TestUser } from './fixtures'

// Pictures of today's list for a person to look at; they assert only what they show.
const SHOTS = '../test-results/screenshots'

async function post(api: APIRequestContext, user: TestUser, path: string, data: unknown) {
  const response = await api.post(`${API_BASE}${path}`, {
    data,
    headers: { Authorization: `Bearer ${user.token}` },
  })
  expect(response.ok(), `${path} answered ${response.status()}`).toBe(true)
}

// The pictures show a Wednesday morning, so the weekday series is on the list at whatever hour
// and on whatever day the suite runs.
const TODAY = '2026-11-04'
const MORNING = new Date(`${TODAY}T09:30:00+08:00`)

for (const [theme, label] of [
  ['liquid', 'light'],
  ['night', 'dark'],
] as const) {
  test(`today's todo list in the ${label} theme`, async ({ page, request }) => {
    const user = await registerUser(request, '林小舟')
    const today = TODAY
    for (const tagName of ['工作', '工作/周报', '健康/跑步', '学习'])
      await post(request, user, '/users/tags', { tagName })
    await post(request, user, '/todos', {
      title: '写周报',
      taskDate: today,
      tags: ['工作/周报'],
      tag: '工作/周报',
      isImportant: true,
      priority: 1,
    })
    await post(request, user, '/todos', {
      title: '晨跑五公里',
      taskDate: today,
      tags: ['健康/跑步'],
      tag: '健康/跑步',
      isRecurring: true,
      repeatDays: [1, 2, 3, 4, 5],
    })
    await post(request, user, '/todos', {
      title: '整理桌面',
      taskDate: today,
      status: 'completed',
      progress: 100,
    })

    // The page restores the stored session without asking, so store the user with its tags.
    const me = await request.get(`${API_BASE}/auth/me`, {
      headers: { Authorization: `Bearer ${user.token}` },
    })
    const profile = (await me.json()) as { data: { user: TestUser['user'] } }
    await seedSession(page, { ...user, user: profile.data.user })
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
        localStorage.setItem('corvalesse-theme', key)
      },
      [theme] as const,
    )
    await page.clock.setFixedTime(MORNING)
    await page.goto('/todo')
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme)
    await expect(page.getByTestId('todo-row')).toHaveCount(3)
    await expect(page.getByTestId('todo-summary')).toContainText('3项 · 已完成 1')
    await page.screenshot({ path: `${SHOTS}/todos-today-${label}.png` })

    const input = page.getByTestId('todo-quick-input')
    await input.click()
    await input.pressSequentially('复盘 #工')
    const list = page.getByRole('listbox', { name: '选择标签' })
    await expect(list.getByRole('option')).toHaveText(['# 工作', '# 工作/周报'])
    await page.screenshot({ path: `${SHOTS}/todos-completion-${label}.png` })
    await input.press('ArrowDown')
    await input.press('Enter')
    await expect(input).toHaveValue('复盘 #工作/周报 ')
  })
}

for (const [theme, label] of [
  ['liquid', 'light'],
  ['night', 'dark'],
] as const) {
  test(`the completed ring and a crowded schedule in the ${label} theme`, async ({
    page,
    request,
  }) => {
    const user = await registerUser(request, '林小舟')
    const today = TODAY
    await page.clock.setFixedTime(MORNING)
    await post(request, user, '/todos', {
      title: '周报',
      taskDate: today,
      tags: ['工作'],
      tag: '工作',
      status: 'completed',
    })
    await post(request, user, '/todos', {
      title: '背单词',
      taskDate: today,
      tags: ['学习'],
      tag: '学习',
      status: 'completed',
    })
    for (let i = 1; i <= 9; i += 1)
      await post(request, user, '/todos', {
        title: `站会 ${i}`,
        taskDate: today,
        plannedStartTime: `${today}T09:00`,
        plannedEndTime: `${today}T09:30`,
      })
    await seedSession(page, user)
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
        localStorage.setItem('corvalesse-theme', key)
      },
      [theme] as const,
    )
    await page.goto('/completed-tasks')
    await expect(page.getByTestId('completed-tag-ring').locator('svg path')).toHaveCount(2)
    await page.screenshot({ path: `${SHOTS}/todos-completed-ring-${label}.png` })
    await page.goto('/todo')
    await page.getByTestId('todo-tab-plan').click()
    await page.getByTestId('todo-plan-schedule').click()
    await expect(page.getByTestId('schedule-overflow')).toHaveText('+4')
    await page.getByTestId('schedule-overflow').click()
    await page.screenshot({ path: `${SHOTS}/todos-schedule-more-${label}.png` })
  })
}
