import { spawn } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Browser, Page } from '@playwright/test'
import { expect as baseExpect, solveCaptcha, test, uniqueEmail } from './fixtures'
import { REPO_ROOT, SERVICE_BIN } from './environment'

// People open mailed links in whatever browser they read mail in: the service serves the web client
// at its own origin, the links lead there, and the pages call /api on that origin. Each case runs
// against a service of its own (one delivering through a local SMTP server, one writing the outbox
// folder) rather than the suite's shared one.

interface Started {
  child: ChildProcess
  port: number
}

/** Starts a program in its own process group and waits for its "listening on 127.0.0.1:PORT". */
function startListening(command: string, args: string[], env: NodeJS.ProcessEnv = process.env): Promise<Started> {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true })
  return new Promise((resolve, reject) => {
    let seen = ''
    const timer = setTimeout(() => reject(new Error(`${command} did not start:\n${seen}`)), 20_000)
    const onData = (chunk: Buffer) => {
      seen += chunk.toString()
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(seen)
      if (found) {
        clearTimeout(timer)
        resolve({ child, port: Number(found[1]) })
      }
    }
    child.stdout?.on('data', onData)
    child.stderr?.on('data', (chunk: Buffer) => (seen += chunk.toString()))
    child.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`${command} exited with ${code}:\n${seen}`))
    })
  })
}

function stopGroup(started: Started | undefined): Promise<void> {
  const child = started?.child
  if (!child?.pid || child.exitCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    child.once('exit', () => resolve())
    process.kill(-child.pid!, 'SIGTERM')
  })
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

/** The first file in `folder` whose name holds the address, once it is there. */
async function waitForFile(folder: string, email: string): Promise<string> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const names = (await readdir(folder).catch(() => [] as string[])).filter((name) => name.includes(email)).sort()
    if (names.length > 0) return readFile(join(folder, names[names.length - 1]), 'utf8')
    await pause(100)
  }
  throw new Error(`no mail for ${email} in ${folder}`)
}

/** The text of a delivered SMTP message: its base64 body decoded. */
function smtpBody(raw: string): string {
  const body = raw.slice(raw.indexOf('\r\n\r\n') + 4)
  return Buffer.from(body.replace(/\s+/g, ''), 'base64').toString('utf8')
}

async function answerCaptcha(page: Page): Promise<string> {
  const image = page.getByTestId('captcha-image').locator('img')
  await expect(image).toHaveAttribute('src', /^data:image\/svg\+xml/)
  const source = (await image.getAttribute('src'))!
  return solveCaptcha(decodeURIComponent(source.slice(source.indexOf(',') + 1)))
}

async function signInByPassword(page: Page, origin: string, email: string, password: string) {
  await page.goto(`${origin}/login`)
  await page.getByTestId('method-password').click()
  await page.getByTestId('sign-in-email').fill(email)
  await page.getByTestId('sign-in-password').fill(password)
  await page.getByTestId('captcha-answer').fill(await answerCaptcha(page))
  await page.getByTestId('captcha-answer').press('Enter')
  await expect(page).toHaveURL(`${origin}/app`)
}

/** A page in a browser of its own (no storage shared), recording where its API calls go. */
async function freshPage(browser: Browser, apiCalls: string[]): Promise<Page> {
  const context = await browser.newContext({ locale: 'zh-CN', timezoneId: 'Asia/Shanghai' })
  const page = await context.newPage()
  page.on('request', (request) => {
    if (request.url().includes('/api/')) apiCalls.push(request.url())
  })
  return page
}

const SINK = join(REPO_ROOT, 'scripts/smtp-sink.py')

// Each page here is a first load in a fresh browser.
const expect = baseExpect.configure({ timeout: 15_000 })

for (const delivery of ['smtp', 'outbox'] as const) {
  test.describe.serial(`mailed links with mail ${delivery === 'smtp' ? 'through SMTP' : 'in the outbox'}`, () => {
    let folder = ''
    let sink: Started | undefined
    let service: Started | undefined
    let origin = ''
    let mailFolder = ''
    const email = uniqueEmail(`mail-${delivery}`)
    const password = 'first-pass-1'
    const newPassword = 'second-pass-2'
    const apiCalls: string[] = []

    const mailText = async () => {
      const raw = await waitForFile(mailFolder, email)
      return delivery === 'smtp' ? smtpBody(raw) : raw
    }
    const mailedLink = (text: string, path: string) => {
      const link = new RegExp(`(\\S+/${path}\\?token=[A-Za-z0-9]+)`).exec(text)?.[1]
      if (!link) throw new Error(`no ${path} link in:\n${text}`)
      return link
    }

    test.beforeAll(async () => {
      folder = await mkdtemp(join(tmpdir(), `velmoria-mail-${delivery}-`))
      const args = ['--port', '0', '--data-dir', join(folder, 'data'), '--quiet']
      const env = { ...process.env }
      if (delivery === 'smtp') {
        mailFolder = join(folder, 'sink')
        sink = await startListening('/usr/bin/python3', ['-W', 'ignore', SINK, '--dir', mailFolder, '--user', 'mailer', '--password', 'relay-secret'])
        args.push('--smtp-host', '127.0.0.1', '--smtp-port', String(sink.port), '--smtp-security', 'none')
        args.push('--smtp-user', 'mailer', '--smtp-from', 'Velmoria <noreply@team.example>')
        env.VELMORIA_SMTP_PASSWORD = 'relay-secret'
      } else {
        mailFolder = join(folder, 'data', 'outbox')
      }
      service = await startListening(SERVICE_BIN, args, env)
      origin = `http://127.0.0.1:${service.port}`
    })

    test.afterAll(async () => {
      await Promise.all([stopGroup(service), stopGroup(sink)])
      await rm(folder, { recursive: true, force: true })
    })

    test('registers from the mailed link in another browser, then signs in', async ({ browser }) => {
      test.setTimeout(90_000)
      const asker = await freshPage(browser, apiCalls)
      await asker.goto(`${origin}/login`)
      await asker.getByTestId('to-register').click()
      await asker.getByTestId('register-email').fill(email)
      await asker.getByTestId('register-email').press('Enter')
      await expect(asker.getByTestId('toast-success').filter({ hasText: '验证邮件已发送' })).toBeVisible()

      const link = mailedLink(await mailText(), 'verify-email')
      expect(link.startsWith(`${origin}/verify-email?token=`), link).toBe(true)
      const reader = await freshPage(browser, apiCalls)
      await reader.goto(link)
      await expect(reader.getByTestId('verify-success')).toBeVisible()
      if (delivery === 'smtp') {
        await reader.screenshot({ path: '../test-results/screenshots/mail-link-verified.png' })
      }
      await reader.getByTestId('verify-continue-here').click()
      await expect(reader.getByTestId('wizard-step-2')).toContainText(email)
      await reader.getByTestId('register-nickname').fill('邮件来的')
      await reader.getByTestId('register-password').fill(password)
      await reader.getByTestId('register-confirm').fill(password)
      await reader.getByTestId('captcha-answer').fill(await answerCaptcha(reader))
      await reader.getByTestId('complete-registration').click()
      await expect(reader.getByTestId('wizard-step-3')).toContainText('注册成功！')
      await asker.context().close()
      await reader.context().close()

      const again = await freshPage(browser, apiCalls)
      await signInByPassword(again, origin, email, password)
      await again.context().close()
      expect(apiCalls.length).toBeGreaterThan(0)
      expect(apiCalls.filter((url) => !url.startsWith(`${origin}/api/`))).toEqual([])
    })

    test('resets the password from the mailed link and signs in with the new one', async ({ browser }) => {
      test.setTimeout(90_000)
      const page = await freshPage(browser, apiCalls)
      await page.goto(`${origin}/login`)
      await page.getByTestId('method-password').click()
      await page.getByTestId('forgot-password').click()
      const dialog = page.getByTestId('forgot-password-dialog')
      await dialog.getByTestId('forgot-email').fill(email)
      await dialog.getByTestId('forgot-email').press('Enter')
      await expect(dialog.getByTestId('forgot-result')).toHaveText('重置邮件已发送，请检查您的邮箱')

      const link = mailedLink(await mailText(), 'reset-password')
      expect(link.startsWith(`${origin}/reset-password?token=`), link).toBe(true)
      const reader = await freshPage(browser, apiCalls)
      await reader.goto(link)
      await reader.getByTestId('reset-password').fill(newPassword)
      await reader.getByTestId('reset-confirm').fill(newPassword)
      await reader.getByTestId('reset-confirm').press('Enter')
      await expect(reader.getByTestId('reset-success')).toHaveText('密码重置成功，请使用新密码登录')
      await signInByPassword(reader, origin, email, newPassword)
      await page.context().close()
      await reader.context().close()
      expect(apiCalls.filter((url) => !url.startsWith(`${origin}/api/`))).toEqual([])
    })

    if (delivery === 'outbox') {
      test("the service's own origin serves the client's pages and caches hashed files", async ({ request }) => {
        for (const path of ['/', '/login', '/verify-email?token=abc123']) {
          const page = await request.get(`${origin}${path}`)
          expect(page.status(), path).toBe(200)
          expect(page.headers()['content-type']).toBe('text/html; charset=utf-8')
          expect(page.headers()['cache-control']).toBe('no-cache')
          expect(await page.text()).toContain('<meta name="velmoria-api" content="same-origin">')
        }
        const index = await (await request.get(`${origin}/`)).text()
        const script = /src="(\/assets\/[^"]+\.js)"/.exec(index)?.[1]
        expect(script, index).toBeTruthy()
        const asset = await request.get(`${origin}${script}`)
        expect(asset.status()).toBe(200)
        expect(asset.headers()['cache-control']).toBe('public, max-age=31536000, immutable')
        expect(asset.headers()['content-type']).toBe('text/javascript; charset=utf-8')
      })
    }
  })
}
