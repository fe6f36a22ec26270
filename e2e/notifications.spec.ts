import { execFileSync } from 'node:child_process'
import type { Page } from '@playwright/test'
import { DATA_DIR_VARIABLE, SERVICE_BIN } from './environment'
import { expect, registerUser, seedSession, test } from './fixtures'

const SHOTS = '../test-results/screenshots'

/** The staff command on the running service's own data folder. */
function staff(...args: string[]): string {
  return execFileSync(SERVICE_BIN, ['staff', ...args, '--data-dir', process.env[DATA_DIR_VARIABLE] ?? ''], {
    encoding: 'utf8',
  })
}

/** The bell leads to the community's messages tab, which lists reminders and announcements. */
async function openPanel(page: Page) {
  await page.getByTestId('notification-bell').click()
  await expect(page).toHaveURL(/\/community\?tab=messages$/)
  const panel = page.getByTestId('community-messages')
  await expect(panel).toBeVisible()
  return panel.getByTestId('notification-list')
}

test.describe('notifications', () => {
  test('a reminder appears at its window and stays dismissed after a reload', async ({
    signedInPage: page,
  }) => {
    // Half a minute before the noon window opens, in the page's zone.
    await page.clock.install({ time: new Date('2026-10-20T11:29:30+08:00') })
    await page.goto('/app')
    const community = page.getByTestId('sidebar-community')
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await expect(page.getByTestId('community-badge')).toHaveCount(0)

    // The monitor's next turn falls inside the window.
    await page.clock.runFor(60_000)
    await expect(page.getByTestId('community-badge')).toHaveText('1')
    await expect(community).toHaveAttribute('aria-label', '交流，1 条未读更新')
    const panel = await openPanel(page)
    const row = panel.getByTestId('notification-reminder:noon_2026-10-20')
    await expect(row).toContainText('午间提醒')
    await expect(row).toContainText('记得记录今天上午的时间哦，别让上午的努力悄悄溜走！')
    await row.getByRole('button', { name: '不再提醒' }).click()
    await expect(row).toHaveCount(0)
    await expect(panel).toContainText('暂时没有新通知')
    await expect(page.getByTestId('community-badge')).toHaveCount(0)

    await page.reload()
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await page.clock.runFor(60_000)
    const again = await openPanel(page)
    await expect(again).toContainText('暂时没有新通知')
    await expect(page.getByTestId('community-badge')).toHaveCount(0)
  })

  test('an announcement published by staff shows within one monitor turn and is marked read', async ({
    signedInPage: page,
  }) => {
    await page.clock.install({ time: new Date('2026-10-20T16:00:00+08:00') })
    await page.goto('/app')
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await expect(page.getByTestId('community-badge')).toHaveCount(0)

    const published = staff(
      'announce',
      '--title',
      '系统维护通知',
      '--content',
      '今晚 <b>23:00</b> 维护十分钟。',
    )
    const id = published.trim().split(' ').pop() as string
    try {
      await page.clock.runFor(60_000)
      await expect(page.getByTestId('community-badge')).toHaveText('1')
      const panel = await openPanel(page)
      const row = panel.getByTestId(`notification-server:${id}`)
      await expect(row).toContainText('系统维护通知')
      // Shown as text, never as markup.
      await expect(row).toContainText('今晚 <b>23:00</b> 维护十分钟。')
      await expect(row).toContainText('栗舟团队')
      for (const [theme, label] of [
        ['liquid', 'light'],
        ['night', 'dark'],
      ] as const) {
        await page.evaluate((key) => document.documentElement.setAttribute('data-theme', key), theme)
        await page.evaluate((dark) => {
          if (dark) document.documentElement.setAttribute('data-bs-theme', 'dark')
          else document.documentElement.removeAttribute('data-bs-theme')
        }, label === 'dark')
        await page.screenshot({ path: `${SHOTS}/notifications-${label}.png` })
      }
      await row.getByRole('button', { name: '未读：系统维护通知' }).click()
      await expect(row.getByRole('button', { name: '系统维护通知', exact: true })).toBeVisible()
      await expect(page.getByTestId('community-badge')).toHaveCount(0)

      await page.reload()
      await expect(page.getByTestId('app-frame')).toBeVisible()
      const again = await openPanel(page)
      await expect(again.getByTestId(`notification-server:${id}`)).toContainText('系统维护通知')
      await expect(page.getByTestId('community-badge')).toHaveCount(0)
    } finally {
      // Later tests' users must not see it.
      staff('withdraw', '--id', id)
    }
  })

  test('the version notice shows once per version to an account older than the release', async ({
    page,
    request,
  }) => {
    const user = await registerUser(request)
    const older = {
      ...user,
      user: { ...user.user, createdAt: '2025-03-01T00:00:00.000Z' },
    }
    await seedSession(page, older)
    // The service created the account today; its profile reply is made to say otherwise.
    await page.route('**/api/auth/me', async (route) => {
      const reply = await route.fetch()
      const body = await reply.json()
      body.data.user.createdAt = '2025-03-01T00:00:00.000Z'
      await route.fulfill({ response: reply, json: body })
    })
    await page.clock.install({ time: new Date('2026-10-21T16:00:00+08:00') })
    await page.goto('/todo')
    await page.clock.runFor(1500)
    const notice = page.getByTestId('version-notice')
    await expect(notice).toBeVisible()
    await expect(notice).toContainText('栗舟 Velmoria · 版本更新')
    await expect(notice).toContainText('栗舟 3.0.6 更新')
    await expect(notice).toContainText('每天留下一刻，记录与查看更顺畅')
    await expect(notice).toContainText('2026年10月19日 · v3.0.6')
    await expect(notice).toContainText('修复')
    await page.screenshot({ path: `${SHOTS}/version-notice-light.png` })
    await notice.getByRole('button', { name: '稍后再看' }).click()
    await expect(notice).toHaveCount(0)

    // "Later" leaves it for the next start.
    await page.reload()
    await page.clock.runFor(1500)
    await expect(notice).toBeVisible()
    await notice.getByRole('button', { name: '开始体验' }).click()
    await expect(notice).toHaveCount(0)
    expect(await page.evaluate(() => localStorage.getItem('last_viewed_version'))).toBe('3.0.6')

    await page.reload()
    await expect(page.getByTestId('app-frame')).toBeVisible()
    await page.clock.runFor(3000)
    await expect(notice).toHaveCount(0)

    // The settings page opens it again at any time and thanks for reading it.
    await page.goto('/settings?section=about')
    await page.getByTestId('open-version-notice').click()
    await expect(notice).toBeVisible()
    await notice.getByRole('button', { name: '开始体验' }).click()
    await expect(page.getByTestId('toast-success').filter({ hasText: '感谢您关注版本更新！' })).toBeVisible()
  })

  test('switching a reminder off in the settings removes it at once', async ({ signedInPage: page }) => {
    await page.clock.install({ time: new Date('2026-10-20T12:00:00+08:00') })
    await page.goto('/settings?section=reminder')
    const panel = page.getByTestId('settings-reminders')
    await expect(panel).toBeVisible()
    await expect(page.getByTestId('community-badge')).toHaveText('1')
    const noon = panel.getByRole('checkbox', { name: '午间提醒 （11:30 – 14:00）' })
    await expect(noon).toBeChecked()
    await noon.uncheck()
    await expect(page.getByTestId('community-badge')).toHaveCount(0)
    expect(
      await page.evaluate(() => JSON.parse(localStorage.getItem('qz_reminder_settings') ?? 'null')),
    ).toEqual({
      enabled: true,
      noon: false,
      night: true,
    })
    await panel.getByRole('checkbox', { name: '启用提醒' }).uncheck()
    await expect(noon).toBeDisabled()
  })
})

test.describe('client downloads', () => {
  async function openDownloads(page: Page) {
    // A press while the frame is still settling (a slow machine) can leave the menu shut: press
    // again until its entry shows.
    const entry = page.getByRole('menuitem', { name: '下载与安装' })
    await expect(async () => {
      if (!(await entry.isVisible())) await page.getByTestId('user-button').click()
      await expect(entry).toBeVisible({ timeout: 2_000 })
    }).toPass()
    await entry.click()
    const dialog = page.getByTestId('downloads-dialog')
    await expect(dialog).toBeVisible()
    return dialog
  }

  test('without a configured catalogue every platform reads as unavailable', async ({
    signedInPage: page,
  }) => {
    await page.goto('/app')
    const dialog = await openDownloads(page)
    await expect(dialog.getByTestId('downloads-heading')).toHaveText('客户端下载与安装')
    for (const key of ['macos', 'windows', 'ios', 'android'])
      await expect(dialog.getByTestId(`download-card-${key}`)).toContainText('该平台下载信息暂不可用')
    await expect(dialog.getByTestId('download-package')).toHaveCount(0)
    await expect(dialog.getByRole('link', { name: '查看 SHA-256 校验值' })).toHaveAttribute(
      'href',
      'http://127.0.0.1:3000/download/SHA256SUMS.txt',
    )
  })

  test('a catalogue with one bad entry per rule lists only the valid packages', async ({
    signedInPage: page,
  }) => {
    const entry = (label: string, url: unknown) => ({ label, url })
    const catalogue = {
      schemaVersion: 1,
      platforms: {
        macos: {
          published: true,
          version: '3.1.0',
          packages: [
            entry('macOS 安装包', 'https://dl.example.org/Velmoria-3.1.0.dmg'),
            entry('本地 DMG', '/download/packages/Velmoria-3.1.0.dmg'),
            entry('wrong kind', 'https://dl.example.org/Velmoria.exe'),
            entry('plain http', 'http://dl.example.org/Velmoria.dmg'),
            entry('user name', 'https://me@dl.example.org/Velmoria.dmg'),
            entry('password', 'https://me:pw@dl.example.org/Velmoria.dmg'),
            entry('fragment', 'https://dl.example.org/Velmoria.dmg#latest'),
            entry('protocol relative', '//evil.example/download/packages/Velmoria.dmg'),
            entry('not https', '/elsewhere/Velmoria.dmg'),
            entry('', 'https://dl.example.org/unnamed.dmg'),
            entry('no address', 42),
          ],
        },
        windows: {
          published: true,
          version: '3.1.0',
          packages: [
            entry('Windows 安装包', 'https://dl.example.org/Velmoria-Setup.msi'),
            entry('dmg', 'https://dl.example.org/x.dmg'),
          ],
        },
        ios: {
          published: true,
          version: '3.0.9',
          packages: [
            entry('App Store', 'https://apps.apple.com/cn/app/velmoria/id1234567'),
            entry('other store', 'https://store.example/id1'),
          ],
        },
        android: {
          published: false,
          version: '3.1.0',
          packages: [entry('APK', 'https://dl.example.org/v.apk')],
        },
        linux: {
          published: true,
          version: '1',
          packages: [entry('AppImage', 'https://dl.example.org/v.AppImage')],
        },
      },
    }
    await page.route('**/download/releases.json', (route) => route.fulfill({ json: catalogue }))
    await page.goto('/app')
    const dialog = await openDownloads(page)
    await expect(dialog.getByTestId('downloads-heading')).toHaveText('客户端下载与安装')
    await expect(dialog.getByTestId('download-package')).toHaveText([
      'macOS 安装包（在浏览器中打开）',
      '本地 DMG',
      'Windows 安装包（在浏览器中打开）',
      'App Store（在浏览器中打开）',
    ])
    await expect(dialog.getByTestId('download-card-macos')).toContainText('版本 3.1.0')
    await expect(dialog.getByTestId('download-card-ios')).toContainText('3.0.9')
    await expect(dialog.getByTestId('download-card-ios')).not.toContainText('版本 3.0.9')
    await expect(dialog.getByTestId('download-card-android')).toContainText('该平台下载信息暂不可用')
    await expect(dialog.getByRole('link', { name: '本地 DMG' })).toHaveAttribute(
      'download',
      'Velmoria-3.1.0.dmg',
    )
    for (const [theme, label] of [
      ['liquid', 'light'],
      ['night', 'dark'],
    ] as const) {
      await page.evaluate((key) => document.documentElement.setAttribute('data-theme', key), theme)
      await page.screenshot({ path: `${SHOTS}/downloads-${label}.png` })
    }
  })

  test('a published platform without a valid package refuses the whole catalogue', async ({
    signedInPage: page,
  }) => {
    let body: unknown = {
      schemaVersion: 1,
      platforms: {
        windows: {
          published: true,
          version: '3',
          packages: [{ label: 'dmg', url: 'https://x.example/a.dmg' }],
        },
      },
    }
    await page.route('**/download/releases.json', (route) => route.fulfill({ json: body }))
    await page.goto('/app')
    const dialog = await openDownloads(page)
    await expect(dialog.getByTestId('downloads-heading')).toHaveText('下载信息暂时不可用')
    await expect(dialog).toContainText('下载入口无效')
    await expect(dialog.getByTestId('download-package')).toHaveCount(0)
    body = { schemaVersion: 2, platforms: {} }
    await dialog.getByRole('button', { name: '重试' }).click()
    await expect(dialog).toContainText('下载信息格式不正确')
  })
})
