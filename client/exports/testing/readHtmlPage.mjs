// Opens an HTML file in Chromium with scripts switched off and prints what a reader sees:
// the page's text and how many script elements it holds. Used by the export tests.
import { chromium } from '@playwright/test'

const [path] = process.argv.slice(2)
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'],
})
try {
  const context = await browser.newContext({ javaScriptEnabled: false })
  const page = await context.newPage()
  await page.goto(`file://${path}`)
  const text = await page.locator('body').innerText()
  const scripts = await page.locator('script').count()
  const handlers = await page.locator('[onclick], [onload], [onerror]').count()
  process.stdout.write(JSON.stringify({ text, scripts, handlers }))
} finally {
  await browser.close()
}
