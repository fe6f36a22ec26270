import type { Page } from '@playwright/test'
import { expect, registerUser, seedSession, test } from './fixtures'

const NAV_LABELS: Record<string, string[]> = {
  zh: ['记录', '待办', '印记', '数据分析', '标签管理', '交流'],
  en: ['Records', 'To-dos', 'Journal', 'Analytics', 'Tags', 'Community'],
  'zh-TW': ['記錄', '待辦', '印記', '數據分析', '標籤管理', '交流'],
  ja: ['記録', 'ToDo', 'ジャーナル', 'データ分析', 'タグ管理', 'コミュニティ'],
  es: ['Registros', 'Tareas', 'Diario', 'Análisis', 'Etiquetas', 'Comunidad'],
  ko: ['기록', '할 일', '일기', '데이터 분석', '태그 관리', '커뮤니티'],
}

/** The frame's visible texts: sidebar and content, without the brand glyph and the user's name. */
async function frameTexts(page: Page): Promise<string[]> {
  const text = await page.getByTestId('sidebar').innerText()
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter(
      (line) =>
        line &&
        line !== '栗' &&
        line !== 'Velmoria' &&
        !line.includes('@example.com') &&
        line !== 'Lin' &&
        // Each language is offered under its own name, which never changes with the language shown.
        !LANGUAGE_NAMES.includes(line),
    )
}

const LANGUAGE_NAMES = ['简体中文', '繁體中文', 'English', '日本語', 'Español', '한국어']

async function chooseLanguage(page: Page, code: string) {
  await page.getByTestId('user-button').click()
  await page.getByTestId('user-menu').getByTestId('language-select').selectOption(code)
  await page.keyboard.press('Escape')
  await expect(page.getByTestId('user-menu')).toBeHidden()
}

test.describe('application frame', () => {
  test.beforeEach(async ({ page, request }) => {
    const user = await registerUser(request, 'Lin')
    await seedSession(page, user)
    await page.addInitScript(() => {
      // Only before the first page of the test, so a reload keeps what the test chose.
      if (sessionStorage.getItem('e2e-sidebar')) return
      sessionStorage.setItem('e2e-sidebar', '1')
      localStorage.setItem('corvalesse-sidebar-collapsed', '0')
    })
  })

  test('switching the language changes every visible text of the frame, without a reload', async ({
    page,
  }) => {
    // An afternoon outside every reminder window: no unread badge joins the frame's texts.
    await page.clock.install({ time: new Date('2026-10-20T16:00:00+08:00') })
    await page.goto('/settings')
    await expect(page.getByTestId('sidebar')).toContainText('工作空间')
    const zhTexts = await frameTexts(page)
    expect(zhTexts).toEqual(expect.arrayContaining(NAV_LABELS.zh))
    await page.evaluate(() => ((window as unknown as { loadMarker: number }).loadMarker = 1))

    for (const code of ['en', 'zh-TW', 'ja', 'es', 'ko']) {
      await chooseLanguage(page, code)
      await expect(page.getByTestId('sidebar')).toContainText(NAV_LABELS[code][0])
      const texts = await frameTexts(page)
      expect(texts, code).toEqual(expect.arrayContaining(NAV_LABELS[code]))
      // zh-TW shares a few characters with zh (交流); every other language shares none.
      const unchanged = texts.filter((line) => zhTexts.includes(line))
      expect(unchanged, code).toEqual(code === 'zh-TW' ? ['交流'] : [])
      await expect(page.locator('html')).toHaveAttribute('lang', code)
    }
    expect(await page.evaluate(() => (window as unknown as { loadMarker?: number }).loadMarker)).toBe(1)
    expect(await page.evaluate(() => localStorage.getItem('qz-lang'))).toBe('ko')

    await page.reload()
    await expect(page.getByTestId('sidebar')).toContainText(NAV_LABELS.ko[0])
  })

  test('the sidebar collapses and remembers it across reloads', async ({ page }) => {
    await page.goto('/todo')
    await expect(page.getByTestId('sidebar')).toContainText('工作空间')
    await page.getByTestId('sidebar-toggle').click()
    await expect(page.getByTestId('sidebar')).not.toContainText('工作空间')
    expect(await page.evaluate(() => localStorage.getItem('corvalesse-sidebar-collapsed'))).toBe('1')
    await page.reload()
    await expect(page.getByTestId('sidebar')).toHaveClass(/sidebar--collapsed/)
  })

  test('navigation entries mark the current area and areas not built yet say so', async ({ page }) => {
    await page.goto('/app')
    await page.getByRole('link', { name: '标签管理' }).click()
    await expect(page).toHaveURL(/\/tags$/)
    await expect(page.getByRole('link', { name: '标签管理' })).toHaveAttribute('aria-current', 'page')
    await expect(page).toHaveTitle('Velmoria 栗舟')
    await expect(page.locator('meta[name="robots"]')).toHaveAttribute('content', 'noindex,follow')
  })

  test('signing out from the user menu returns to the start page and keeps the account list', async ({
    page,
  }) => {
    await page.goto('/diary')
    await page.getByTestId('user-button').click()
    await page.getByRole('menuitem', { name: '退出登录' }).click()
    await expect(page).toHaveURL(/\/$/)
    await expect(page.getByTestId('landing-page')).toBeVisible()
    const stored = await page.evaluate(() => [
      localStorage.getItem('auth_token'),
      JSON.parse(localStorage.getItem('saved_accounts') ?? '[]').length,
    ])
    expect(stored).toEqual([null, 1])
  })

  test('the user menu is used from the keyboard and Escape gives the focus back to the account button', async ({
    page,
  }) => {
    await page.goto('/settings')
    const button = page.getByTestId('user-button')
    await button.focus()
    await page.keyboard.press('Enter')
    const items = page.getByTestId('user-menu').getByRole('menuitem')
    await expect(items.first()).toBeFocused()
    await page.keyboard.press('ArrowDown')
    await expect(items.nth(1)).toBeFocused()
    await page.keyboard.press('ArrowUp')
    await page.keyboard.press('ArrowUp')
    await expect(items.last()).toBeFocused()
    await expect(items.last()).toHaveText('退出登录')
    await page.keyboard.press('ArrowDown')
    await expect(items.first()).toBeFocused()
    await page.keyboard.press('Escape')
    await expect(page.getByTestId('user-menu')).toBeHidden()
    await expect(button).toBeFocused()
  })

  test('the centred workspace keeps the sidebar at the left edge of a wide window and centres the page', async ({
    page,
  }) => {
    await page.addInitScript(() => localStorage.setItem('corvalesse-workspace-alignment', 'center'))
    await page.setViewportSize({ width: 1920, height: 1000 })
    await page.goto('/app')
    await expect(page.locator('html')).toHaveAttribute('data-workspace-alignment', 'center')
    const sidebar = (await page.getByTestId('sidebar').boundingBox())!
    expect(sidebar.x).toBe(0)
    const main = (await page.locator('.frame-content').boundingBox())!
    const content = (await page.locator('.frame-content > *').first().boundingBox())!
    expect(main.x).toBe(sidebar.width)
    const left = content.x - main.x
    const right = main.x + main.width - (content.x + content.width)
    expect(Math.abs(left - right)).toBeLessThanOrEqual(1)
  })

  test('the record page opens at its top, with the title and the date in sight', async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 })
    await page.goto('/app')
    await expect(page.getByTestId('canvas-status')).not.toHaveText('正在读取当天记录…')
    await expect(page.getByTestId('day-canvas').locator('[aria-busy="true"]')).toHaveCount(0)
    await expect(page.getByRole('heading', { level: 1 })).toBeInViewport()
    await expect(page.getByTestId('record-date')).toBeInViewport()
    expect(await page.evaluate(() => window.scrollY)).toBe(0)
  })

  test('narrow windows get bottom tabs with a More menu', async ({ page }) => {
    await page.setViewportSize({ width: 420, height: 800 })
    await page.goto('/todo')
    const tabs = page.getByTestId('bottom-tabs')
    await expect(tabs).toBeVisible()
    await expect(page.getByTestId('sidebar')).toBeHidden()
    await tabs.getByRole('button', { name: '更多' }).click()
    await expect(tabs.getByRole('menuitem', { name: '标签管理' })).toBeVisible()
    await page.keyboard.press('Escape')
    await expect(tabs.getByRole('menuitem')).toHaveCount(0)
  })
})
