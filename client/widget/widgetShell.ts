/** The native commands the widget page uses, through the bridge the shell puts into its pages. */
import { DESKTOP_BRIDGE_KEY } from '@/core/desktopStart'

interface DesktopBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>
}

function bridge(): DesktopBridge | null {
  const found = (window as unknown as Record<string, unknown>)[DESKTOP_BRIDGE_KEY] as
    DesktopBridge | undefined
  return found && typeof found.invoke === 'function' ? found : null
}

function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const desktop = bridge()
  return desktop ? desktop.invoke(command, args) : Promise.reject(new Error('desktop shell not present'))
}

export const widgetShell = {
  resize: (collapsed: boolean) => invoke('resize_widget', { collapsed }),
  hide: () => invoke('window:hide'),
  /** The window manager moves the widget while the pressed button stays down. */
  startDragging: () => invoke('window:start_dragging'),
  /** Brings the main window forward; with a todo, the main window also opens it. */
  showMainWindow: (todo?: { id: number; date: string }) =>
    invoke('show_main_window', todo ? { todoId: todo.id, date: todo.date } : {}),
}
