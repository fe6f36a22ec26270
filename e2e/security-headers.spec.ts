import type { Page } from '@playwright/test'
import { CLIENT_ORIGIN, SERVICE_ORIGIN } from './environment'
import { expect, seedSession, test } from './fixtures'

/** Every Content-Security-Policy refusal the page reports on its console. */
function collectPolicyRefusals(page: Page): string[] {
  const refusals: string[] = []
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) refusals.push(message.text())
  })
  return refusals
}

test.describe('security headers', () => {
  // The client as the service serves it, and as the suite's own pages come (held to the same policy).
  for (const origin of [SERVICE_ORIGIN, CLIENT_ORIGIN]) {
    test(`the client served at ${origin} works under its headers and refuses to be framed`, async ({
      page,
      signedInUser,
    }) => {
      await seedSession(page, signedInUser)
      const refusals = collectPolicyRefusals(page)
      const entry = await page.goto(`${origin}/app`)
      const headers = entry!.headers()
      expect(headers['x-frame-options']).toBe('DENY')
      expect(headers['referrer-policy']).toBe('no-referrer')
      expect(headers['x-content-type-options']).toBe('nosniff')
      const policy = headers['content-security-policy'] ?? ''
      for (const directive of [
        "script-src 'self';",
        "object-src 'none'",
        "base-uri 'none'",
        "frame-ancestors 'none'",
      ])
        expect(policy).toContain(directive)
      await expect(page.getByTestId('app-frame')).toBeVisible()
      await expect(page.getByTestId('capture-input')).toBeVisible()
      expect(refusals).toEqual([])

      // A foreign page that frames the client gets nothing of it: the browser puts its own error
      // page in the frame instead.
      await page.goto('about:blank')
      await page.setContent(`<iframe id="framed" src="${origin}/login" width="600" height="400"></iframe>`)
      await expect(page.locator('#framed')).toBeVisible()
      await expect
        .poll(() =>
          page
            .frames()
            .find((f) => f !== page.mainFrame())
            ?.url(),
        )
        .toMatch(/^chrome-error:/)
      await expect(page.frameLocator('#framed').getByTestId('sign-in-form')).toHaveCount(0)
    })
  }
})
