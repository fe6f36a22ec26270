import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import WidgetView from './WidgetView.vue'

function reply(data: unknown, status = 200): Response {
  return new Response(JSON.stringify(status === 200 ? { success: true, data } : { success: false }), {
    status,
  })
}

const today = [
  {
    id: 1,
    title: '写周报',
    status: 'pending',
    isImportant: true,
    plannedStartTime: '09:30:00',
    tags: ['工作'],
  },
  { id: 2, title: '读书', status: 'completed' },
  { id: 3, title: '取快递', status: 'pending', isPinned: true, viewDate: '2026-05-03' },
  { id: 4, title: '旧事', status: 'cancelled' },
]

describe('widget view', () => {
  const invoke = vi.fn(async (..._args: unknown[]) => null)

  beforeEach(() => {
    localStorage.clear()
    Object.defineProperty(window, '__velmoriaDesktop', { value: { invoke }, configurable: true })
  })
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>).__velmoriaDesktop
    invoke.mockClear()
  })

  it('signed out, it invites signing in in the main window and reads nothing', async () => {
    const fetchSpy = vi.fn()
    vi.stubGlobal('fetch', fetchSpy)
    const view = mount(WidgetView)
    await flushPromises()
    expect(view.get('[data-testid=widget-signed-out]').text()).toContain('让今天的事，留在眼前')
    expect(view.get('[data-testid=widget-status]').text()).toBe('等待登录')
    expect(fetchSpy).not.toHaveBeenCalled()
    view.unmount()
  })

  it('lists open todos pinned first with progress, and hands a pressed todo to the main window', async () => {
    localStorage.setItem('auth_token', 'tok')
    localStorage.setItem('api_environment', 'local')
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) =>
        url.includes('/todos?')
          ? reply(today)
          : reply({
              records: [
                { startTime: '2026-05-03T01:00:00Z', endTime: '2026-05-03T02:30:00Z', tags: ['学习'] },
              ],
            }),
      ),
    )
    const view = mount(WidgetView)
    await flushPromises()
    const rows = view.findAll('[data-testid=widget-row]')
    expect(rows.map((row) => row.attributes('data-todo-id'))).toEqual(['3', '1'])
    expect(rows[1].text()).toContain('09:30 · 工作')
    expect(rows[0].attributes('aria-label')).toBe('在主窗口查看：取快递')
    expect(view.get('[data-testid=widget-progress]').text()).toBe('已完成 1 / 3 项33%')
    expect(view.get('[data-testid=widget-records-summary]').text()).toBe('1 小时 30 分 · 1 条')

    await view.get('[data-testid=widget-scope-important]').trigger('click')
    expect(view.findAll('[data-testid=widget-row]').map((row) => row.attributes('data-todo-id'))).toEqual([
      '1',
    ])
    await view.get('[data-testid=widget-row]').trigger('click')
    await flushPromises()
    expect(invoke).toHaveBeenCalledWith('show_main_window', {
      todoId: 1,
      date: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/),
    })
    view.unmount()
  })

  it('collapses into the tab only when the shell docked it, and says when it could not', async () => {
    vi.stubGlobal('fetch', vi.fn())
    const view = mount(WidgetView)
    await flushPromises()
    invoke.mockRejectedValueOnce('monitor missing')
    await view.get('[data-testid=widget-collapse]').trigger('click')
    await flushPromises()
    expect(view.get('[data-testid=widget-window-error]').text()).toBe('调整面板失败，请稍后重试')
    await view.get('[data-testid=widget-collapse]').trigger('click')
    await flushPromises()
    expect(invoke).toHaveBeenLastCalledWith('resize_widget', { collapsed: true })
    expect(view.find('[data-testid=widget-expand]').exists()).toBe(true)
    view.unmount()
  })
  it('Escape hides it, and its header, not its buttons, moves the window', async () => {
    vi.stubGlobal('fetch', vi.fn())
    const view = mount(WidgetView, { attachTo: document.body })
    await flushPromises()
    await view.get('[data-testid=widget-collapse]').trigger('mousedown', { button: 0 })
    await view.get('[data-testid=widget-header]').trigger('mousedown', { button: 2 })
    expect(invoke).not.toHaveBeenCalledWith('window:start_dragging', {})
    await view.get('[data-testid=widget-header]').trigger('mousedown', { button: 0 })
    expect(invoke).toHaveBeenCalledWith('window:start_dragging', {})
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(invoke).toHaveBeenLastCalledWith('window:hide', {})
    view.unmount()
  })

  it.each([
    ['a dark main window', 'night', 'light', 'liquid-night'],
    ['a light main window', 'classic', 'dark', 'liquid'],
    ['no main window theme, the widget choice', null, 'dark', 'liquid-night'],
  ])('opens in the light or dark of %s', async (_name, main, own, theme) => {
    if (main) localStorage.setItem('corvalesse-theme', main)
    localStorage.setItem('widget_glass_theme', own)
    vi.stubGlobal('fetch', vi.fn())
    const view = mount(WidgetView)
    await flushPromises()
    expect(document.documentElement.dataset.theme).toBe(theme)
    view.unmount()
  })

  it('follows the main window when it changes between light and dark', async () => {
    localStorage.setItem('corvalesse-theme', 'classic')
    vi.stubGlobal('fetch', vi.fn())
    const view = mount(WidgetView)
    await flushPromises()
    expect(document.documentElement.dataset.theme).toBe('liquid')
    localStorage.setItem('corvalesse-theme', 'night')
    window.dispatchEvent(new StorageEvent('storage', { key: 'corvalesse-theme', newValue: 'night' }))
    expect(document.documentElement.dataset.theme).toBe('liquid-night')
    expect(localStorage.getItem('widget_glass_theme')).toBe('dark')
    view.unmount()
  })
})
