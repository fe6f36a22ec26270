import { SERVICE_ORIGIN } from './environment'
import { expect, seedSession, test } from './fixtures'

const SHOTS = '../test-results/screenshots'

// The desktop shell's word on a port it could not verify, as it puts it into its pages.
for (const [theme, label] of [
  ['liquid', 'light'],
  ['night', 'dark'],
] as const) {
  test(`without a verified local service the page says why and calls no local port (${label})`, async ({
    page,
  }) => {
    await seedSession(page, null)
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
        localStorage.setItem('corvalesse-theme', key)
        Object.defineProperty(window, '__VELMORIA_LOCAL_SERVICE__', {
          value: Object.freeze({ origin: null, problem: 'port-taken', detail: '端口 3000 已被占用' }),
        })
      },
      [theme] as const,
    )
    const toService: string[] = []
    page.on('request', (request) => {
      if (request.url().startsWith(SERVICE_ORIGIN)) toService.push(request.url())
    })
    await page.goto('/login')
    const notice = page.getByTestId('local-service-notice')
    await expect(notice).toBeVisible()
    await expect(notice).toHaveAttribute('role', 'alert')
    await expect(notice).toContainText('本地服务不可用')
    await expect(notice).toContainText('端口 3000 已被另一个程序占用')
    await expect(page.getByTestId('sign-in-form')).toBeVisible()
    await page.screenshot({ path: `${SHOTS}/local-service-notice-${label}.png` })

    const dismiss = notice.getByRole('button', { name: '知道了' })
    await dismiss.focus()
    await page.keyboard.press('Enter')
    await expect(notice).toBeHidden()
    expect(toService).toEqual([])
  })
}
