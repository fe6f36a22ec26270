import { expect, test } from './fixtures'
import { API_BASE } from './environment'
import { inflateSync } from 'node:zlib'
import { readFile } from 'node:fs/promises'

test('a quick button with a preset range records it on the shown day with one click', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await request.post(`${API_BASE}/quick-buttons`, {
    data: { name: '晨读', icon: 'svg08', tags: ['学习'], startTime: '07:00', endTime: '07:45' },
    headers: { Authorization: `Bearer ${user.token}` },
  })
  await page.goto('/app?date=2026-03-10')
  const button = page.getByTestId('quick-button').filter({ hasText: '晨读' })
  await expect(button).toContainText('07:00-07:45 · 45m')
  await expect(page.getByTestId('canvas-status')).not.toHaveText('正在读取当天记录…')

  await button.click()
  await expect(page.getByTestId('toast-success').filter({ hasText: '记录已保存' })).toBeVisible()
  await expect(page.getByTestId('canvas-block').filter({ hasText: '晨读' })).toHaveCount(1)
  await expect(page.getByTestId('summary-total')).toHaveText('0h 45m')

  // The same range again overlaps and is refused.
  await button.click()
  await expect(page.getByTestId('toast-error').filter({ hasText: '该时间段已经录入，请不要重复录入' })).toBeVisible()

  // A double click edits instead of recording.
  await button.dblclick()
  await expect(page.getByTestId('quick-button-editor')).toBeVisible()
  await page.getByTestId('quick-button-name').fill('晨读英语')
  await page.getByTestId('quick-button-save').click()
  await expect(page.getByTestId('toast-success').filter({ hasText: '快捷按钮已更新' })).toBeVisible()
  await expect(page.getByTestId('canvas-block')).toHaveCount(1)
})

test('the check-in marks the canvas without adding recorded time, and the day picture shows the records', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await page.clock.install({ time: new Date('2026-11-05T08:10:00+08:00') })
  await request.post(`${API_BASE}/records/batch`, {
    data: {
      records: [
        { startTime: '2026-11-05T06:00:00+08:00', endTime: '2026-11-05T06:30:00+08:00', content: '晨跑', tags: ['运动'] },
        { startTime: '2026-11-05T07:00:00+08:00', endTime: '2026-11-05T07:40:00+08:00', content: '早餐和阅读', tags: ['生活'] },
      ],
    },
    headers: { Authorization: `Bearer ${user.token}` },
  })
  await page.goto('/app?date=2026-11-05')
  await expect(page.getByTestId('canvas-block')).toHaveCount(2)
  await expect(page.getByTestId('summary-total')).toHaveText('1h 10m')

  // Before noon today, one press checks in at once.
  const checkedIn = page.waitForResponse((r) => r.url().endsWith('/api/home-checkins') && r.ok())
  await page.getByTestId('checkin-button').click()
  await checkedIn
  await expect(page.getByTestId('canvas-wake')).toHaveText('08:10 打卡')
  await expect(page.getByTestId('checkin-button')).toHaveText('已打卡 08:10')
  await expect(page.getByTestId('summary-total')).toHaveText('1h 10m')
  await expect(page.getByTestId('canvas-block')).toHaveCount(2)
  const fact = await request.get(`${API_BASE}/home-checkins/2026-11-05`, {
    headers: { Authorization: `Bearer ${user.token}` },
  })
  expect((await fact.json()).data).toMatchObject({ checkedIn: true, meaning: 'wake' })

  // The day picture: a PNG of the page size, downloaded under its dated name.
  await page.getByTestId('day-image-open').click()
  await expect(page.getByTestId('day-image-preview')).toBeVisible()
  const downloading = page.waitForEvent('download')
  await page.getByTestId('day-image-download').click()
  const download = await downloading
  expect(download.suggestedFilename()).toBe('栗舟时间轴_20261105.png')
  const png = await readFile((await download.path())!)
  expect(png.subarray(1, 4).toString()).toBe('PNG')
  const width = png.readUInt32BE(16)
  const height = png.readUInt32BE(20)
  expect([width, height]).toEqual([1080, 1920])
  // The image data decodes (zlib stream of the IDAT chunks).
  const chunks: Buffer[] = []
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at)
    if (png.subarray(at + 4, at + 8).toString() === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length))
    at += 12 + length
  }
  expect(inflateSync(Buffer.concat(chunks)).length).toBeGreaterThan(1080 * 1920)
  await page.screenshot({ path: test.info().outputPath('record-page-checkin.png') })
})
