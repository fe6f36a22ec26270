import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { i18n } from '@/core/i18n'
import { until } from '@/testing/until'
import { installExportDaySources } from '../daySources'
import type { ExportRecord } from '../types'
import ExportDialog from './ExportDialog.vue'

const saveBlob = vi.hoisted(() => vi.fn())
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), warning: vi.fn(), info: vi.fn() }))
vi.mock('@/core/saveBlob', () => ({ saveBlob }))
vi.mock('@/core/toast', () => ({ toast }))
vi.mock('@/core/usage/activityLog', () => ({ logActivity: vi.fn() }))

// The month view hands the dialog every record the page holds, April's too.
const RECORDS: ExportRecord[] = [
  {
    id: 1,
    start_time: '2026-04-20T00:00:00.000Z',
    end_time: '2026-04-20T01:00:00.000Z',
    content: '四月的晨跑',
    tags: [],
  },
  {
    id: 2,
    start_time: '2026-05-05T06:00:00.000Z',
    end_time: '2026-05-05T07:00:00.000Z',
    content: '五月写周报',
    tags: [],
  },
]

function openDialog() {
  return mount(ExportDialog, {
    props: { records: RECORDS, from: '2026-05-01', to: '2026-05-31', zone: 'Asia/Shanghai', source: 'month' },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
}

function press(testId: string) {
  document.querySelector<HTMLElement>(`[data-testid="${testId}"]`)!.click()
}

afterEach(() => {
  installExportDaySources(null)
  document.body.innerHTML = ''
  vi.restoreAllMocks()
  saveBlob.mockReset()
  toast.error.mockReset()
})

describe('the export dialog of a record view', () => {
  it('writes only the records of the days shown, as it counts them', async () => {
    const wrapper = openDialog()
    await flushPromises()
    expect(document.body.textContent).toContain('1 条时间记录')
    press('export-format-markdown')
    press('export-start')
    await until(() => expect(saveBlob).toHaveBeenCalledTimes(1))
    const markdown = await (saveBlob.mock.calls[0][0] as Blob).text()
    expect(markdown).toContain('五月写周报')
    expect(markdown).not.toContain('四月的晨跑')
    expect(markdown).toContain('**时间记录**: 1 条')
    wrapper.unmount()
  })

  it.each([
    ['no window opens', () => null, '无法打开打印窗口，请检查浏览器弹窗设置'],
    [
      'the window fails while it is written',
      () =>
        ({
          document: {
            open() {},
            write() {
              throw new Error('gone')
            },
            close() {},
          },
        }) as unknown as Window,
      'PDF导出失败，请重试',
    ],
  ])('a print preview where %s says so', async (_, open, message) => {
    vi.spyOn(window, 'open').mockImplementation(open)
    const wrapper = openDialog()
    await flushPromises()
    press('export-print')
    await until(() => expect(toast.error).toHaveBeenCalledWith(message))
    wrapper.unmount()
  })

  it('the keys move to the cancel while an export runs and back to the export button after it', async () => {
    let release: () => void = () => {}
    const held = new Promise<[]>((resolve) => (release = () => resolve([])))
    installExportDaySources({ reviews: () => held, themes: async () => ({}) })
    const wrapper = openDialog()
    await flushPromises()
    press('export-start')
    await until(() => expect(document.activeElement?.getAttribute('data-testid')).toBe('export-cancel'))
    press('export-cancel')
    release()
    await until(() => expect(document.activeElement?.getAttribute('data-testid')).toBe('export-start'))
    expect(saveBlob).not.toHaveBeenCalled()
    wrapper.unmount()
  })
})
