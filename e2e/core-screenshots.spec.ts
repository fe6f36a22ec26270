import { expect, registerUser, seedSession, test } from './fixtures'

// Pictures for a person to look at; they assert only that each page drew its frame.
const SHOTS = '../test-results/screenshots'

for (const [theme, label] of [
  ['liquid', 'light'],
  ['night', 'dark'],
] as const) {
  test(`frame and pages in the ${label} theme`, async ({ page, request }) => {
    const user = await registerUser(request, '林小舟')
    await seedSession(page, user)
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
        localStorage.setItem('corvalesse-theme', key)
        localStorage.setItem('corvalesse-sidebar-collapsed', '0')
      },
      [theme] as const,
    )
    await page.goto('/analytics')
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme)
    await page.screenshot({ path: `${SHOTS}/frame-${label}.png` })
    await page.getByTestId('user-button').click()
    await expect(page.getByTestId('user-menu')).toBeVisible()
    await page.screenshot({ path: `${SHOTS}/frame-menu-${label}.png` })
    await page.keyboard.press('Escape')
    await page.getByTestId('sidebar-toggle').click()
    await page.screenshot({ path: `${SHOTS}/frame-collapsed-${label}.png` })

    await page.getByTestId('user-button').click()
    await page.getByRole('menuitem', { name: '退出登录' }).click()
    await expect(page.getByTestId('landing-page')).toBeVisible()
    await page.screenshot({
      path: `${SHOTS}/start-${label}.png`,
      fullPage: true,
    })
    await page.goto('/login')
    await expect(page.getByTestId('sign-in-form')).toBeVisible()
    await page.screenshot({ path: `${SHOTS}/sign-in-${label}.png` })
  })
}
