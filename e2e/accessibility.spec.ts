import type { Page } from '@playwright/test'
import { resolve } from 'node:path'
import { API_BASE, CLIENT_DIR } from './environment'
import { expect, registerUser, seedSession, test } from './fixtures'

// The checker is a script the test puts into the page; the pages' policy rightly refuses inline
// scripts, and what is checked here is the page, not that policy (security-headers.spec.ts is).
test.use({ bypassCSP: true })

// The main pages checked with the accessibility engine's default rules, in a light and a dark
// theme: any finding of critical or serious impact fails, listed with the elements it names.

const AXE = resolve(CLIENT_DIR, 'node_modules/axe-core/axe.min.js')

interface Finding {
  id: string
  impact: string | null
  help: string
  nodes: { target: string[]; failureSummary?: string }[]
}

async function seriousFindings(page: Page): Promise<string[]> {
  await page.addScriptTag({ path: AXE })
  const violations = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (context: Document) => Promise<{ violations: Finding[] }> } })
      .axe
    const result = await axe.run(document)
    return result.violations
  })
  return violations
    .filter((finding) => finding.impact === 'critical' || finding.impact === 'serious')
    .flatMap((finding) =>
      finding.nodes.map(
        (node) =>
          `${finding.id} (${finding.impact}): ${node.target.join(' ')} — ${(node.failureSummary ?? finding.help).replace(/\s+/g, ' ')}`,
      ),
    )
}

const THEMES = [
  ['liquid', 'light'],
  ['night', 'dark'],
  ['liquid-night', 'glass dark'],
] as const

// A fixed instant, so that the day's gaps and the now line are the same at any hour of the run.
const NOW = new Date('2026-03-10T02:20:00Z')

async function useTheme(page: Page, theme: string) {
  await page.clock.setFixedTime(NOW)
  return page.addInitScript(
    ([key]) => {
      localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
      localStorage.setItem('corvalesse-theme', key)
    },
    [theme] as const,
  )
}

for (const [theme, label] of THEMES) {
  test.describe(`accessibility in the ${label} theme`, () => {
    test('the sign-in page', async ({ localPage: page }) => {
      await useTheme(page, theme)
      await page.goto('/login')
      await expect(page.getByTestId('sign-in-form')).toBeVisible()
      await expect(page.locator('html')).toHaveAttribute('data-theme', theme)
      expect(await seriousFindings(page)).toEqual([])
      await page.getByTestId('method-password').click()
      await expect(page.getByTestId('sign-in-password')).toBeVisible()
      expect(await seriousFindings(page)).toEqual([])
    })

    test('the level-up dialog', async ({ page, request }) => {
      const user = await registerUser(request, '林小舟')
      await seedSession(page, user)
      await useTheme(page, theme)
      const headers = { Authorization: `Bearer ${user.token}` }
      // The first seal comes quietly; once growth is met, a day of use brings the second one's ceremony.
      expect((await request.get(`${API_BASE}/growth/overview`, { headers })).ok()).toBe(true)
      expect((await request.post(`${API_BASE}/growth/toggle`, { headers, data: { enabled: true } })).ok()).toBe(true)
      const day = new Date(NOW.getTime() - 86_400_000).toISOString()
      const end = new Date(NOW.getTime() - 86_400_000 + 3_600_000).toISOString()
      const records = await request.post(`${API_BASE}/records/batch`, {
        headers,
        data: [{ startTime: day, endTime: end, content: '读书' }],
      })
      expect(records.status()).toBe(201)
      await page.goto('/achievement')
      await expect(page.getByTestId('growth-level-up')).toBeVisible()
      await expect(page.locator('html')).toHaveAttribute('data-theme', theme)
      expect(await seriousFindings(page)).toEqual([])
    })

    for (const [path, ready] of [
      ['/app', 'canvas-status'],
      ['/todo', 'app-frame'],
      ['/settings', 'app-frame'],
      ['/achievement', 'growth-hero'],
      ['/community', 'community-tab-discussion'],
    ] as const) {
      test(`the page ${path}`, async ({ page, request }) => {
        const user = await registerUser(request, '林小舟')
        await seedSession(page, user)
        await useTheme(page, theme)
        await page.goto(path)
        await expect(page.getByTestId(ready)).toBeVisible()
        await expect(page.locator('html')).toHaveAttribute('data-theme', theme)
        // Wait for the page's own data, so that what is checked is what a person sees.
        await expect(page.locator('[aria-busy="true"]')).toHaveCount(0)
        expect(await seriousFindings(page)).toEqual([])
        if (path === '/settings') {
          // The default avatars are pictures only: each button still needs a name.
          await page.getByRole('button', { name: '默认头像', exact: true }).click()
          await expect(page.getByTestId('avatar-preset-1')).toBeVisible()
          expect(await seriousFindings(page)).toEqual([])
        }
        if (path === '/achievement') {
          // A level's card over the page, opened from the seal wall.
          await page.getByTestId('growth-seal-1').click()
          await expect(page.getByTestId('growth-level-card')).toBeVisible()
          expect(await seriousFindings(page)).toEqual([])
        }
      })
    }
  })
}
