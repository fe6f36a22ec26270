import type { MessageTree } from '../types'

export default {
  timeRecord: {
    store: {
      fetchFailed: '获取记录失败',
      saveFailed: '保存记录失败',
      updateFailed: '更新记录失败',
      deleteFailed: '删除记录失败',
      focusFailed: '专注记录保存失败',
      sessionChanged: '账号已切换，请重新打开记录后保存。',
      rangeStale: '记录或账户已更新，请重新加载',
      badPaging: '记录分页信息无效',
      incomplete: '记录未完整加载，请重试',
    },
    location: {
      insecure: '定位需要通过 HTTPS 安全连接使用',
      unsupported: '当前浏览器不支持定位',
      denied: '定位权限未开启，请在浏览器地址栏中允许位置权限',
      unavailable: '暂时无法获取当前位置，请稍后重试',
      timeout: '获取位置超时，请稍后重试',
      other: '暂时无法获取当前位置',
      recorded: '已记录位置',
    },
  },
} satisfies MessageTree
