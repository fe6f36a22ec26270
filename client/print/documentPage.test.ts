import { afterEach, describe, expect, it, vi } from 'vitest'
import { autoPrint, readDocumentRecord, showDocument, TOOL_STRIP_ID } from './documentPage'

afterEach(() => {
  document.head.replaceChildren()
  document.body.replaceChildren()
  vi.useRealTimers()
})

function commands() {
  return { print: vi.fn(() => Promise.resolve(null)), close: vi.fn(() => Promise.resolve(null)) }
}

describe('the document page', () => {
  it.each([
    [undefined, null],
    [{ html: 1, autoPrint: true }, null],
    [{ html: '<p>x</p>' }, { html: '<p>x</p>', autoPrint: false }],
    [
      { html: '', autoPrint: true },
      { html: '', autoPrint: true },
    ],
  ])('reads the record %j as %j', (record, expected) => {
    const win = { __VELMORIA_DOCUMENT__: record } as unknown as Window
    expect(readDocumentRecord(win)).toEqual(expected)
  })

  it('keeps the head styles and every body node, text included, under the tool strip', () => {
    const run = commands()
    showDocument(
      {
        html: '<html><head><title>本月待办清单</title><style>h1{color:red}</style></head><body>前言<h1>清单</h1></body></html>',
        autoPrint: false,
      },
      run,
    )
    expect(document.head.querySelector('style')?.textContent).toBe('h1{color:red}')
    expect(document.body.firstChild?.textContent).toBe('前言')
    expect(document.body.querySelector('h1')?.textContent).toBe('清单')
    const buttons = [...document.querySelectorAll(`#${TOOL_STRIP_ID} button`)] as HTMLButtonElement[]
    expect(buttons.map((b) => b.textContent)).toEqual(['打印 / 存为 PDF', '关闭'])
    expect([...document.head.querySelectorAll('style')].at(-1)?.textContent).toContain('@media print')
    buttons[0].click()
    buttons[1].click()
    expect(run.print).toHaveBeenCalledTimes(1)
    expect(run.close).toHaveBeenCalledTimes(1)
    expect(run.print).toHaveBeenCalledTimes(1)
  })

  it('prints by itself after an image that fails to load, and only writes a refused print to the console', async () => {
    vi.useFakeTimers()
    const image = document.createElement('img')
    Object.defineProperty(image, 'decode', { value: () => Promise.reject(new Error('broken')) })
    document.body.append(image)
    const run = { print: vi.fn(() => Promise.reject('Invalid print window')), close: vi.fn() }
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const done = autoPrint(run)
    await vi.advanceTimersByTimeAsync(150)
    expect(run.print).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(60)
    await done
    expect(run.print).toHaveBeenCalledTimes(1)
    expect(logged).toHaveBeenCalledWith('[desktop] printing did not start:', 'Invalid print window')
  })
})
