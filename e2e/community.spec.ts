import { execFileSync } from 'node:child_process'
import type { APIRequestContext, Browser, Page } from '@playwright/test'
import { API_BASE, DATA_DIR_VARIABLE, SERVICE_BIN } from './environment'
import { contrastOf } from './contrast'
import { expect, registerUser, seedSession, test, type TestUser } from './fixtures'

const SHOTS = '../test-results/screenshots'

// A 1×1 PNG.
const PICTURE = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)
// Hostile text: shown literally, nothing of it may run.
const HOSTILE = '<img src=x onerror="window.__xss=1"><script>window.__xss=2</script>'

/** A staff command on the running service's own data folder. */
function staff(...args: string[]): string {
  return execFileSync(SERVICE_BIN, ['staff', ...args, '--data-dir', process.env[DATA_DIR_VARIABLE] ?? ''], {
    encoding: 'utf8',
  })
}

async function staffMember(request: APIRequestContext): Promise<string> {
  const member = await registerUser(request, '审核员')
  staff('grant', member.email)
  return member.email
}

/** An afternoon hour, when no time-window reminder adds to the badges the tests read. */
function outsideReminderWindows(page: Page): Promise<void> {
  return page.clock.setFixedTime(new Date('2026-10-20T16:00:00+08:00'))
}

async function pageOf(browser: Browser, user: TestUser): Promise<Page> {
  const context = await browser.newContext({
    timezoneId: 'Asia/Shanghai',
    locale: 'zh-CN',
  })
  const page = await context.newPage()
  await outsideReminderWindows(page)
  await seedSession(page, user)
  return page
}

async function statusOf(
  request: APIRequestContext,
  path: string,
  token: string,
  method: 'get' | 'post' = 'get',
) {
  const response =
    method === 'get'
      ? await request.get(`${API_BASE}${path}`, {
          headers: { Authorization: `Bearer ${token}` },
        })
      : await request.post(`${API_BASE}${path}`, {
          headers: { Authorization: `Bearer ${token}` },
          data: { content: '我也想看看这条反馈' },
        })
  return response.status()
}

async function expectNoScriptRan(page: Page) {
  expect(await page.evaluate(() => (window as unknown as { __xss?: number }).__xss)).toBeUndefined()
}

async function shoot(page: Page, name: string) {
  for (const [theme, label] of [
    ['liquid', 'light'],
    ['night', 'dark'],
  ] as const) {
    await page.evaluate((key) => document.documentElement.setAttribute('data-theme', key), theme)
    await page.evaluate((dark) => {
      if (dark) document.documentElement.setAttribute('data-bs-theme', 'dark')
      else document.documentElement.removeAttribute('data-bs-theme')
    }, label === 'dark')
    await page.screenshot({
      path: `${SHOTS}/${name}-${label}.png`,
      fullPage: true,
    })
  }
}

test.describe('community', () => {
  test('a post with a picture waits for staff, then another member likes and comments and the author is told', async ({
    browser,
    request,
  }) => {
    const staffEmail = await staffMember(request)
    const a = await registerUser(request, '阿岚')
    const b = await registerUser(request, '北辰')
    const pageA = await pageOf(browser, a)
    const pageB = await pageOf(browser, b)

    await pageA.goto('/community')
    await expect(pageA.getByTestId('community-tab-discussion')).toHaveAttribute('aria-selected', 'true')
    const composer = pageA.getByTestId('composer-discussion')
    await composer.getByRole('textbox', { name: '分享你的想法' }).fill(`今天**专注**了三小时 ${HOSTILE}`)
    await composer.getByTestId('picture-input').setInputFiles({
      name: 'desk.png',
      mimeType: 'image/png',
      buffer: PICTURE,
    })
    await expect(composer.getByRole('img', { name: '图片 1' })).toBeVisible()
    // A GIF is refused before anything is sent and the chosen picture stays.
    await composer.getByTestId('picture-input').setInputFiles({
      name: 'a.gif',
      mimeType: 'image/gif',
      buffer: Buffer.from('GIF89a'),
    })
    await expect(composer.getByTestId('composer-problem')).toHaveText(
      '仅支持 JPG、PNG、WebP，每张不超过5MB。',
    )
    await expect(composer.getByRole('img', { name: '图片 1' })).toBeVisible()
    await composer.getByRole('button', { name: '发布' }).click()

    // The view switches to the author's own posts, where the post waits for review.
    await expect(pageA.getByTestId('mine-toggle')).toBeChecked()
    const mine = pageA.getByTestId('community-feed').locator('article').first()
    await expect(mine.getByTestId('post-status')).toHaveText('待审核')
    const postId = (await mine.getAttribute('data-testid'))?.replace('post-', '') as string
    expect(Number(postId)).toBeGreaterThan(0)

    // Invisible to B, in the list and through every route that names it.
    await pageB.goto('/community')
    await expect(pageB.getByTestId('community-tab-discussion')).toHaveAttribute('aria-selected', 'true')
    await expect(pageB.getByTestId(`post-${postId}`)).toHaveCount(0)
    expect(await statusOf(request, `/community/posts/${postId}`, b.token)).toBe(404)
    expect(await statusOf(request, `/community/posts/${postId}/comments`, b.token)).toBe(404)

    staff('approve', '--post', postId, '--as', staffEmail)
    await pageB.reload()
    const post = pageB.getByTestId(`post-${postId}`)
    await expect(post).toBeVisible()
    await expect(post.locator('strong')).toHaveText('专注')
    await expect(post).toContainText(`了三小时 ${HOSTILE}`)
    await expect
      .poll(() =>
        post.getByRole('img', { name: '图片 1' }).evaluate((img) => (img as HTMLImageElement).naturalWidth),
      )
      .toBe(1)

    // A waits on the messages tab while B likes and comments.
    await pageA.goto('/community?tab=messages')
    await expect(pageA.getByText('暂时没有新消息')).toBeVisible()

    await post.getByTestId('like-button').click()
    await expect(post.getByTestId('like-button')).toHaveText('取消点赞 · 1')
    await post.getByTestId('comment-toggle').click()
    const comments = post.getByTestId(`comments-${postId}`)
    await expect(comments).toContainText('来聊两句吧')
    await comments.getByRole('textbox', { name: '写评论' }).fill(`<script>window.__xss=3</script>写得真好`)
    await comments.getByRole('button', { name: '发送' }).click()
    await expect(comments.getByTestId('comment')).toContainText('<script>window.__xss=3</script>写得真好')
    await expect(post.getByTestId('comment-toggle')).toHaveText('评论 · 1')
    await expectNoScriptRan(pageB)

    // A hears of the comment when the window gets focus again: the badges and the notice itself.
    await pageA.evaluate(() => window.dispatchEvent(new Event('focus')))
    await expect(pageA.getByTestId('community-badge')).toHaveText('1')
    await expect(pageA.getByTestId('messages-badge')).toHaveText('1')
    const notice = pageA.getByTestId('community-notice').first()
    await expect(notice).toContainText('北辰评论了你的内容')
    await shoot(pageA, 'community-messages')
    await notice.getByRole('button', { name: /北辰评论了你的内容/ }).click()
    await expect(notice.getByTestId(`post-${postId}`)).toContainText('专注')
    await expect(pageA.getByTestId('messages-badge')).toHaveCount(0)
    await expect(pageA.getByTestId('community-badge')).toHaveCount(0)
    await expectNoScriptRan(pageA)

    await pageA.goto('/community')
    await expect(pageA.getByTestId(`post-${postId}`)).toBeVisible()
    await shoot(pageA, 'community-discussion')
    await pageA.context().close()
    await pageB.context().close()
  })

  test('private feedback answered by staff shows in its thread and stays out of reach of another member', async ({
    browser,
    request,
  }) => {
    const staffEmail = await staffMember(request)
    const a = await registerUser(request, '阿岚')
    const b = await registerUser(request, '北辰')
    const pageA = await pageOf(browser, a)

    await pageA.goto('/community?tab=feedback')
    // A public suggestion needs the consent tick, then waits for review among A's own items.
    const suggestion = pageA.getByTestId('composer-suggestion')
    await suggestion.getByRole('textbox', { name: '公开建议' }).fill('希望周报可以导出成图片')
    await suggestion.getByRole('button', { name: '发布' }).click()
    await expect(suggestion.getByTestId('composer-problem')).toHaveText('请确认此建议可以公开。')
    await suggestion.getByRole('checkbox', { name: '此建议可公开展示，不含个人信息' }).check()
    await suggestion.getByRole('button', { name: '发布' }).click()
    await expect(pageA.getByTestId('feedback-view-mine')).toHaveAttribute('aria-pressed', 'true')
    const ownSuggestion = pageA
      .getByTestId('community-feed')
      .locator('article', { hasText: '希望周报可以导出成图片' })
    await expect(ownSuggestion.getByTestId('post-status')).toHaveText('待审核')
    await expect(ownSuggestion).toContainText('公开建议')

    const form = pageA.getByTestId('feedback-composer')
    const field = form.getByRole('textbox', {
      name: '私密反馈仅你和管理员可见',
    })
    await field.fill('一二三四五六七八九')
    await expect(form.getByRole('button', { name: '私密提交' })).toBeDisabled()
    await field.fill(`导出按钮点了没反应 ${HOSTILE}`)
    await form.getByRole('button', { name: '私密提交' }).click()
    const item = pageA.getByTestId('community-feed').locator('[data-testid^="feedback-"]').first()
    await expect(item).toContainText(`导出按钮点了没反应 ${HOSTILE}`)
    await expect(item.getByTestId('feedback-status')).toHaveText('待处理')
    const feedbackId = (await item.getAttribute('data-testid'))?.replace('feedback-', '') as string

    staff(
      'answer',
      '--feedback',
      feedbackId,
      '--content',
      '<img src=x onerror="window.__xss=4">已修复，请更新到最新版本',
      '--status',
      'resolved',
      '--as',
      staffEmail,
    )
    await pageA.reload()
    const answered = pageA.getByTestId(`feedback-${feedbackId}`)
    await expect(answered.getByTestId('feedback-status')).toHaveText('已解决')
    await answered.getByTestId('thread-toggle').click()
    const thread = answered.getByTestId('feedback-thread')
    await expect(thread).toContainText('管理员')
    await expect(thread).toContainText('<img src=x onerror="window.__xss=4">已修复，请更新到最新版本')
    await thread.getByRole('textbox', { name: '补充一下你的问题…' }).fill('好的，谢谢')
    await thread.getByRole('button', { name: '发送' }).click()
    await expect(thread.locator('li').last()).toContainText('我好的，谢谢')
    await expectNoScriptRan(pageA)
    await shoot(pageA, 'community-feedback')

    await pageA.getByTestId('community-tab-messages').click()
    await expect(pageA.getByTestId('community-notice').first()).toContainText('你的反馈有更新')
    await expect(pageA.getByTestId('community-notice').first()).toContainText('已修复，请更新到最新版本')
    await expect(pageA.getByTestId('messages-badge')).toHaveText('1')
    await pageA.getByTestId('mark-all-read').click()
    await expect(pageA.getByText('本次消息与提醒已设为已阅。')).toBeVisible()
    await expect(pageA.getByTestId('messages-badge')).toHaveCount(0)
    await expect(pageA.getByTestId('mark-all-read')).toHaveCount(0)

    // B reaches it through no route that takes an id, and never sees it listed.
    expect(await statusOf(request, `/feedback/${feedbackId}/thread`, b.token)).toBe(404)
    expect(await statusOf(request, `/feedback/${feedbackId}/thread`, b.token, 'post')).toBe(404)
    const pageB = await pageOf(browser, b)
    await pageB.goto('/community?tab=feedback')
    await pageB.getByTestId('feedback-view-mine').click()
    await expect(pageB.getByText('还没有提交内容')).toBeVisible()
    await expect(pageB.getByText('导出按钮点了没反应')).toHaveCount(0)
    await pageB.goto('/community?tab=messages')
    await expect(pageB.getByText('暂时没有新消息')).toBeVisible()
    await pageA.context().close()
    await pageB.context().close()
  })

  test('the tabs move with the arrow keys and the bell leads to the messages tab', async ({
    signedInPage: page,
  }) => {
    await outsideReminderWindows(page)
    await page.goto('/app')
    await page.getByTestId('notification-bell').click()
    await expect(page).toHaveURL(/\/community\?tab=messages$/)
    const messages = page.getByTestId('community-tab-messages')
    await expect(messages).toHaveAttribute('aria-selected', 'true')
    await messages.focus()
    await page.keyboard.press('ArrowRight')
    await expect(page.getByTestId('community-tab-discussion')).toBeFocused()
    await page.keyboard.press('End')
    await expect(messages).toBeFocused()
    await page.keyboard.press('ArrowLeft')
    await expect(page.getByTestId('community-tab-announcements')).toHaveAttribute('aria-selected', 'true')
    await page.keyboard.press('Home')
    await expect(page.getByTestId('community-tab-discussion')).toHaveAttribute('aria-selected', 'true')

    // The quieter texts of the page stay readable in both themes.
    await page.getByTestId('community-tab-feedback').click()
    await page.getByTestId('feedback-view-mine').click()
    await expect(page.getByText('还没有提交内容')).toBeVisible()
    for (const [theme, dark] of [
      ['liquid', false],
      ['night', true],
    ] as const) {
      await page.evaluate(
        ([key, isDark]) => {
          document.documentElement.setAttribute('data-theme', key)
          if (isDark) document.documentElement.setAttribute('data-bs-theme', 'dark')
          else document.documentElement.removeAttribute('data-bs-theme')
        },
        [theme, dark] as const,
      )
      for (const text of [
        page.getByTestId('community-tab-feedback'),
        page.getByTestId('community-tab-discussion'),
        page.getByText('还没有提交内容'),
        page.getByText('至少10字'),
        page.getByTestId('feedback-view-suggestions'),
        page.getByTestId('feedback-view-mine'),
      ])
        expect(await contrastOf(text), theme).toBeGreaterThanOrEqual(4.5)
    }

    // Typed text survives moving between tabs and leaving the page.
    const feedbackField = page.getByRole('textbox', { name: '私密反馈仅你和管理员可见' })
    await feedbackField.fill('还没写完的反馈')
    await page.getByTestId('community-tab-discussion').click()
    await page.getByRole('textbox', { name: '分享你的想法' }).fill('还没写完的想法')
    await page.getByTestId('community-tab-feedback').click()
    await expect(feedbackField).toHaveValue('还没写完的反馈')
    await page.goto('/app')
    await page.goto('/community')
    await expect(page.getByRole('textbox', { name: '分享你的想法' })).toHaveValue('还没写完的想法')
  })
})
