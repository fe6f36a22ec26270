import type { Page } from '@playwright/test'
import { expect, test } from './fixtures'

const rows = (page: Page) => page.getByTestId('todo-row')

async function openTodayList(page: Page) {
  await page.goto('/todo')
  await expect(page.getByTestId('todo-view')).toBeVisible()
  await expect(page.getByText('还没有任务，点击下方按钮开始添加')).toBeVisible()
  // Survives only as long as the page is not reloaded.
  await page.evaluate(() => {
    ;(window as unknown as { notReloaded: boolean }).notReloaded = true
  })
}

async function stillSamePage(page: Page) {
  return page.evaluate(() => (window as unknown as { notReloaded?: boolean }).notReloaded === true)
}

test('a todo created in one page appears in a second page of the same origin without a reload, and its completion travels back', async ({
  signedInPage: first,
}) => {
  // Two pages and a registration: give a busy machine room.
  test.slow()
  const second = await first.context().newPage()
  await openTodayList(first)
  await openTodayList(second)

  await first.getByTestId('todo-quick-input').fill('写方案 #工作')
  await first.getByTestId('todo-quick-input').press('Enter')
  await expect(rows(first)).toHaveCount(1)

  await expect(rows(second)).toHaveCount(1)
  await expect(rows(second).first()).toContainText('写方案')
  await expect(rows(second).first()).toContainText('工作')
  expect(await stillSamePage(second)).toBe(true)

  await rows(second).first().getByRole('checkbox').check()
  await expect(first.getByTestId('todo-summary')).toContainText('1项 · 已完成 1')
  await expect(rows(first).first().getByRole('checkbox')).toBeChecked()
  expect(await stillSamePage(first)).toBe(true)
})

test('moving a todo to the top writes the new order, which a reload keeps', async ({
  signedInPage: page,
}) => {
  await page.goto('/todo')
  await expect(page.getByText('还没有任务，点击下方按钮开始添加')).toBeVisible()
  for (const title of ['第一件', '第二件', '第三件']) {
    await page.getByTestId('todo-quick-input').fill(title)
    await page.getByTestId('todo-quick-input').press('Enter')
    await expect(rows(page).filter({ hasText: title })).toHaveCount(1)
  }
  const titles = () => rows(page).getByTestId('todo-row-title').allInnerTexts()
  const before = await titles()
  const last = before[before.length - 1]

  const row = rows(page).filter({ hasText: last })
  await row.hover()
  await row.getByRole('button', { name: '移到顶部' }).click()
  await expect(page.getByText('已移到当前分组顶部')).toBeVisible()
  await expect.poll(titles).toEqual([last, ...before.slice(0, -1)])

  await page.reload()
  await expect.poll(titles).toEqual([last, ...before.slice(0, -1)])
})
